/*
 * Checks how opening and revealing turn into program starts, mostly against a fake launcher that
 * stores each argument vector and exit callback. A test calls the opener, compares the stored
 * vector, and may then run a stored callback to play the program's end, which is what triggers the
 * fallback from the file manager call to opening the folder. The last test starts real programs
 * instead and collects their exit codes from another thread.
 */
#include "util/desktop_opener.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

#include "util/app_error.hpp"

namespace tovrin {
namespace {

// Records every start; the test decides how each started program ends.
class FakeLauncher : public ProcessLauncher {
public:
    // The callback is stored even when the start is refused, so started[i] and exits[i] belong to
    // the same attempt.
    std::error_code launch(const std::vector<std::string>& argv, std::function<void(int)> on_exit) override {
        started.push_back(argv);
        exits.push_back(std::move(on_exit));
        // Only the front entry is compared, and it is dropped once used. With {"gdbus",
        // "xdg-open"} the gdbus start fails first, then the xdg-open start, and later starts
        // succeed.
        if (!refuse.empty() && refuse.front() == argv[0]) {
            refuse.erase(refuse.begin());
            started.back().insert(started.back().begin(), "(refused)");
            return std::make_error_code(std::errc::no_such_file_or_directory);
        }
        return {};
    }
    std::vector<std::vector<std::string>> started;
    std::vector<std::function<void(int)>> exits;
    std::vector<std::string> refuse;  // program names whose next start fails
};

std::vector<std::string> show_items(const std::string& uri) {
    // gdbus reads the trailing arguments as GVariant text, so the address sits in a one-element
    // array and the last argument carries its own quote marks. A bare single quote in the address
    // would end the string early.
    return {"gdbus", "call", "--session", "--timeout", "5", "--dest", "org.freedesktop.FileManager1",
            "--object-path", "/org/freedesktop/FileManager1", "--method", "org.freedesktop.FileManager1.ShowItems",
            "['" + uri + "']", "\"\""};
}

TEST(DesktopOpener, OpensWithXdgOpenAndAnArgumentVector) {
    auto fake = std::make_shared<FakeLauncher>();
    DesktopOpener opener(fake, [] { return true; });
    // A shell would split this name at the semicolon and expand $(x). As one element of the vector
    // it must arrive unchanged.
    opener.open_path("/tmp/a b; rm -rf ~ $(x).pdf");
    opener.open_path("-rf");  // relative: made absolute, never taken for an option
    ASSERT_EQ(fake->started.size(), 2u);
    EXPECT_EQ(fake->started[0], (std::vector<std::string>{"xdg-open", "/tmp/a b; rm -rf ~ $(x).pdf"}));
    EXPECT_EQ(fake->started[1][1], (std::filesystem::current_path() / "-rf").string());

    fake->refuse = {"xdg-open"};
    try {
        opener.open_path("/tmp/x");
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        // The message ends with the system's own text and number for the error the launcher
        // returned.
        EXPECT_EQ(std::string(e.what()), "Could not start the file manager: No such file or directory (os error 2)");
    }
}

TEST(DesktopOpener, RevealsThroughTheFileManagerBusCall) {
    auto fake = std::make_shared<FakeLauncher>();
    DesktopOpener opener(fake, [] { return true; });
    opener.reveal_path("/home/me/Exports 2026/चालान #1 'x'.pdf");
    ASSERT_EQ(fake->started.size(), 1u);
    // Each UTF-8 byte outside the plain set is escaped on its own, so the first Hindi letter
    // becomes %E0%A4%9A. The slashes stay, while the space, # and ' become %20, %23 and %27.
    EXPECT_EQ(fake->started[0],
              show_items("file:///home/me/Exports%202026/%E0%A4%9A%E0%A4%BE%E0%A4%B2%E0%A4%BE%E0%A4%A8%20%231%20%27x%27.pdf"));
    // The file manager answered: nothing more is started.
    fake->exits[0](0);
    EXPECT_EQ(fake->started.size(), 1u);
    // The call failed (no file manager on the bus): the folder is opened instead.
    opener.reveal_path("/srv/out/b.csv");
    // Index 1 is the second reveal's bus call. Its nonzero exit code starts xdg-open on the parent
    // folder before the callback returns, making three starts in all.
    fake->exits[1](1);
    ASSERT_EQ(fake->started.size(), 3u);
    EXPECT_EQ(fake->started[2], (std::vector<std::string>{"xdg-open", "/srv/out"}));
}

TEST(DesktopOpener, RevealFallsBackToTheFolder) {
    // No session bus: straight to the folder.
    auto fake = std::make_shared<FakeLauncher>();
    // The second constructor argument answers whether a session bus is there. With false, gdbus is
    // not even tried.
    DesktopOpener no_bus(fake, [] { return false; });
    no_bus.reveal_path("/srv/out/b.csv");
    EXPECT_EQ(fake->started, (std::vector<std::vector<std::string>>{{"xdg-open", "/srv/out"}}));

    // gdbus missing: the folder at once; both missing: the start failure.
    auto fake2 = std::make_shared<FakeLauncher>();
    DesktopOpener opener(fake2, [] { return true; });
    fake2->refuse = {"gdbus"};
    opener.reveal_path("/srv/out/b.csv");
    // The refused gdbus attempt is recorded too, so the folder is at index 1. No exit callback had
    // to run, as the failed start itself leads to the fallback.
    ASSERT_EQ(fake2->started.size(), 2u);
    EXPECT_EQ(fake2->started[1], (std::vector<std::string>{"xdg-open", "/srv/out"}));
    fake2->refuse = {"gdbus", "xdg-open"};
    EXPECT_THROW(opener.reveal_path("/srv/out/b.csv"), AppError);
}

TEST(DesktopOpener, OpensOnlyAddresses) {
    auto fake = std::make_shared<FakeLauncher>();
    DesktopOpener opener(fake, [] { return true; });
    opener.open_url("https://example.invalid/x?a=1");
    opener.open_url("mailto:a@example.invalid");
    EXPECT_EQ(fake->started.size(), 2u);
    // These are an option, an empty text, an empty scheme, a scheme that starts with a digit and a
    // text without a scheme.
    for (std::string bad : {"--help", "", ":x", "1http://x", "no scheme here"}) {
        EXPECT_THROW(opener.open_url(bad), AppError) << bad;
    }
    // Still two: a refused address is turned down before the launcher is reached.
    EXPECT_EQ(fake->started.size(), 2u);
}

TEST(DesktopOpener, FileUri) {
    EXPECT_EQ(file_uri("/a/b-c_d.e~f"), "file:///a/b-c_d.e~f");
    EXPECT_EQ(file_uri("/a b/%#?'\"\\"), "file:///a%20b/%25%23%3F%27%22%5C");
}

// The real launcher: programs are started without a shell and reaped on a waiter thread.
TEST(PosixProcessLauncher, StartsAndReaps) {
    PosixProcessLauncher launcher;
    std::mutex m;
    std::condition_variable cv;
    std::vector<int> codes;
    // Runs outside the test's thread, so codes is touched under the mutex until all three results
    // are in.
    auto record = [&](int code) {
        std::lock_guard<std::mutex> g(m);
        codes.push_back(code);
        cv.notify_all();
    };
    // A descriptor of ours without close-on-exec must not reach the program.
    int original = ::open("/dev/null", O_RDONLY);
    // F_DUPFD picks the lowest free number from 60 up and leaves close-on-exec off on the copy.
    // The high number keeps clear of low descriptors the shell may open for itself.
    int fd = ::fcntl(original, F_DUPFD, 60);
    ::close(original);
    ASSERT_GE(fd, 60);
    ASSERT_FALSE(launcher.launch({"true"}, record));
    ASSERT_FALSE(launcher.launch({"sh", "-c", "exit 3"}, record));
    // The shell looks for the number among its own descriptors: 7 means it was inherited, 5 means
    // it was not.
    ASSERT_FALSE(launcher.launch({"sh", "-c", "test -e /proc/self/fd/" + std::to_string(fd) + " && exit 7; exit 5"}, record));
    {
        std::unique_lock<std::mutex> l(m);
        // The time limit turns a lost exit report into a failure instead of a hang.
        ASSERT_TRUE(cv.wait_for(l, std::chrono::seconds(20), [&] { return codes.size() == 3; }));
    }
    ::close(fd);
    // The three programs may end in any order, so the codes are sorted before comparing.
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<int>{0, 3, 5}));
    // A program that cannot be started is reported through the return value, and so is an empty
    // argument vector.
    EXPECT_EQ(launcher.launch({"/nonexistent/tovrin-no-such-program"}, record),
              std::make_error_code(std::errc::no_such_file_or_directory));
    EXPECT_TRUE(launcher.launch({}, record));
}

}  // namespace
}  // namespace tovrin
