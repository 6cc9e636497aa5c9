#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "app/hand_over_connection.hpp"
#include "app/instance_guard.hpp"
#include "support/temp_home.hpp"
#include "util/file_ops.hpp"
#include "util/strict_json.hpp"

namespace tovrin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace std::string_literals;
using Outcome = InstanceGuard::Outcome;

// The hand-overs a primary answered, as its thread reports them.
class Received {
public:
    void watch(InstanceGuard& guard) {
        guard.answer_hand_overs([this](const std::string& m) {
            std::lock_guard<std::mutex> g(m_);
            messages_.push_back(m);
        });
    }
    std::vector<std::string> messages() {
        std::lock_guard<std::mutex> g(m_);
        return messages_;
    }

private:
    std::mutex m_;
    std::vector<std::string> messages_;
};

// A local connection to the holder's socket that sends nothing.
int connect_silently(const fs::path& socket, bool nonblocking = false) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, socket.c_str(), sizeof addr.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | (nonblocking ? SOCK_NONBLOCK : 0), 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A socket file at `path`; listening (its fd is answered, to be closed by the caller) or left
// behind as by a killed holder (-1).
int bind_socket(const fs::path& path, bool listening) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return -2;
    if (listening && ::listen(fd, 4) == 0) return fd;
    ::close(fd);
    return -1;
}

std::string file_text(const fs::path& p) {
    const auto bytes = read_file_bytes(p);
    return std::string(bytes.begin(), bytes.end());
}

class RuntimeDir {
public:
    RuntimeDir() : saved_(std::getenv("XDG_RUNTIME_DIR") != nullptr ? std::getenv("XDG_RUNTIME_DIR") : ""), had_(std::getenv("XDG_RUNTIME_DIR") != nullptr) {}
    ~RuntimeDir() { had_ ? setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1) : unsetenv("XDG_RUNTIME_DIR"); }
    void set(const fs::path& p) { p.empty() ? unsetenv("XDG_RUNTIME_DIR") : setenv("XDG_RUNTIME_DIR", p.c_str(), 1); }

private:
    std::string saved_;
    bool had_;
};

TEST(InstanceGuard, SecondStartHandsItsCommandLineToTheFirst) {
    test::TempDir dir;
    InstanceGuard first({dir.path()});
    ASSERT_EQ(first.acquire({}, "/"), Outcome::Primary);
    ASSERT_GE(first.listen_fd(), 0);
    EXPECT_EQ(first.lock_path(), dir.path() / "instance.lock");
    EXPECT_EQ(first.socket_path(), dir.path() / "instance.sock");
    Received received;
    received.watch(first);

    InstanceGuard second({dir.path()});
    EXPECT_EQ(second.acquire({"--open", "a b.pdf"}, "/work/dir"), Outcome::HandedOver);
    const auto messages = received.messages();
    ASSERT_EQ(messages.size(), 1u);
    Json m = parse_json_strict(messages[0]);
    EXPECT_EQ(m["args"], Json::array({"--open", "a b.pdf"}));
    EXPECT_EQ(m["cwd"], "/work/dir");
}

// The guard lives with the data: starts whose runtime folders differ (or that have none, as under
// su, cron or a bare ssh session) meet it all the same, also when the data folder cannot hold
// the socket and the holder listens elsewhere. The one that hands over changes nothing in the
// data folder.
TEST(InstanceGuard, StartsOnOneDataFolderMeetWhateverTheirRuntimeFolder) {
    test::TempDir root;
    const auto runtime_a = root / "run-a";
    const auto runtime_b = root / "run-b";
    const auto long_runtime = root / std::string(110, 'r');
    for (const auto& d : {runtime_a, runtime_b, long_runtime}) fs::create_directories(d);
    const auto short_data = root / "config/com.example.app";
    const auto long_data = root / (std::string(110, 'd') + "/config/com.example.app");
    const auto blocked_data = root / "blocked/com.example.app";
    fs::create_directories(blocked_data / "instance.sock" / "x");  // nothing can be bound there
    struct Case {
        fs::path data;
        fs::path first_runtime, second_runtime;
    };
    const Case cases[] = {
        {short_data, runtime_a, {}},
        {short_data, {}, runtime_b},
        {long_data, runtime_a, runtime_b},
        {long_data, runtime_a, {}},
        {long_data, {}, runtime_b},
        {long_data, long_runtime, runtime_b},  // neither has room: the system's temporary folder
        {blocked_data, runtime_a, {}},
    };
    RuntimeDir env;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data.string() + " runtime " + c.first_runtime.string() + " then " + c.second_runtime.string());
        env.set(c.first_runtime);
        InstanceGuard first({c.data});
        ASSERT_EQ(first.acquire({}, "/"), Outcome::Primary);
        ASSERT_GE(first.listen_fd(), 0);
        if (c.data != short_data) {
            EXPECT_NE(first.socket_path().parent_path(), c.data);
        }
        Received received;
        received.watch(first);

        auto listing = [&] {
            std::vector<std::pair<std::string, fs::file_time_type>> out;
            for (const auto& e : fs::directory_iterator(c.data)) out.emplace_back(e.path().filename(), e.last_write_time());
            std::sort(out.begin(), out.end());
            return out;
        };
        const auto before = listing();
        env.set(c.second_runtime);
        InstanceGuard second({c.data});
        EXPECT_EQ(second.acquire({"--x"}, "/"), Outcome::HandedOver);
        EXPECT_EQ(received.messages().size(), 1u);
        EXPECT_EQ(listing(), before);
    }
}

// Two starts that share only the local data folder are one instance all the same; so are two
// that name one folder in two ways.
TEST(InstanceGuard, StartsThatShareEitherFolderMeet) {
    test::TempDir root;
    const auto shared = root / "share/com.example.app";
    InstanceGuard first({root / "a/com.example.app", shared});
    ASSERT_EQ(first.acquire({}, "/"), Outcome::Primary);
    Received received;
    received.watch(first);
    InstanceGuard second({root / "b/com.example.app", shared});
    EXPECT_EQ(second.acquire({}, "/"), Outcome::HandedOver);
    InstanceGuard third({root / "a/../a/com.example.app/", root / "c/com.example.app"});
    EXPECT_EQ(third.acquire({}, "/"), Outcome::HandedOver);
    EXPECT_EQ(received.messages().size(), 2u);
    // The one that handed over held nothing meanwhile: once the first lets go, it can start.
    first.release();
    InstanceGuard later({root / "b/com.example.app", shared});
    EXPECT_EQ(later.acquire({}, "/", 0ms), Outcome::Primary);
}

// A lock that cannot be written is held all the same; one that cannot be opened at all refuses
// the start, rather than letting it run unguarded.
TEST(InstanceGuard, ALockThatCannotBeWrittenStillGuardsAndOneThatCannotBeOpenedRefuses) {
    test::TempDir root;
    const auto folder_lock = root / "folder-lock";
    fs::create_directories(folder_lock / "instance.lock");
    InstanceGuard first({folder_lock});
    ASSERT_EQ(first.acquire({}, "/"), Outcome::Primary);
    Received received;
    received.watch(first);
    InstanceGuard second({folder_lock});
    EXPECT_EQ(second.acquire({}, "/"), Outcome::HandedOver);
    EXPECT_EQ(received.messages().size(), 1u);

    const auto looped = root / "looped";
    fs::create_directories(looped);
    fs::create_symlink("instance.lock", looped / "instance.lock");
    InstanceGuard refused({root / "fine", looped});
    EXPECT_EQ(refused.acquire({}, "/"), Outcome::Unusable);
    EXPECT_EQ(refused.error().rfind("Could not open the single-instance lock " + (looped / "instance.lock").string() + ": ", 0), 0u)
        << refused.error();
    EXPECT_EQ(refused.listen_fd(), -1);
    InstanceGuard host({looped});
    EXPECT_EQ(host.take(), Outcome::Unusable);
    // Nothing of the refused start is held: the other folder is free.
    InstanceGuard other({root / "fine"});
    EXPECT_EQ(other.acquire({}, "/", 0ms), Outcome::Primary);
}

// One lock reached through two data folders (one leads into the other, or the lock has two
// names) is one lock: the start holds it once instead of meeting itself.
TEST(InstanceGuard, OneLockReachedThroughBothFoldersIsTakenOnce) {
    test::TempDir root;
    fs::create_directories(root / "config");
    fs::create_symlink(root / "config", root / "share");
    fs::create_directories(root / "a/id");
    fs::create_directories(root / "b/id");
    write_file_atomically(root / "a/id/instance.lock", "");
    fs::create_hard_link(root / "a/id/instance.lock", root / "b/id/instance.lock");
    const std::vector<fs::path> cases[] = {
        {root / "config/id", root / "share/id"},  // neither exists yet
        {root / "a/id", root / "b/id"},
    };
    for (const auto& folders : cases) {
        SCOPED_TRACE(folders.back().string());
        InstanceGuard first(folders);
        ASSERT_EQ(first.acquire({}, "/", 0ms), Outcome::Primary);
        Received received;
        received.watch(first);
        InstanceGuard second({folders.back()});
        EXPECT_EQ(second.acquire({}, "/"), Outcome::HandedOver);
        first.release();
        InstanceGuard host(folders);
        EXPECT_EQ(host.take(), Outcome::Primary);
    }
}

// The lock is never written through a link, and a lock with other names is held but not written:
// the file behind it keeps its content. A symbolic link or anything that is neither a file nor a
// folder refuses the start with a sentence.
TEST(InstanceGuard, TheLockNeverWritesIntoAnotherFile) {
    test::TempDir root;
    const std::string content(4096, 'd');
    write_file_atomically(root / "tovrin.db", content);
    struct Case {
        std::string name;
        std::function<void(const fs::path& lock)> make;
        std::string refusal;  // empty: held
    };
    const Case cases[] = {
        {"symlink to a file", [&](const fs::path& l) { fs::create_symlink(root / "tovrin.db", l); }, "it is a symbolic link"},
        {"dangling symlink", [&](const fs::path& l) { fs::create_symlink(root / "made", l); }, "it is a symbolic link"},
        {"fifo", [](const fs::path& l) { ::mkfifo(l.c_str(), 0600); }, "it is not a regular file"},
        {"hard link", [&](const fs::path& l) { fs::create_hard_link(root / "tovrin.db", l); }, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto data = root / c.name;
        fs::create_directories(data);
        c.make(data / "instance.lock");
        InstanceGuard first({root / (c.name + "-config"), data});
        if (c.refusal.empty()) {
            ASSERT_EQ(first.acquire({}, "/"), Outcome::Primary);
            Received received;
            received.watch(first);
            InstanceGuard second({root / (c.name + "-config"), data});
            EXPECT_EQ(second.acquire({}, "/"), Outcome::HandedOver);
        } else {
            EXPECT_EQ(first.acquire({}, "/"), Outcome::Unusable);
            EXPECT_EQ(first.error().rfind("Could not open the single-instance lock " + (data / "instance.lock").string() + ": " + c.refusal, 0), 0u)
                << first.error();
            EXPECT_EQ(first.error_folder(), data);
            EXPECT_FALSE(fs::exists(root / "made"));
        }
        EXPECT_EQ(file_text(root / "tovrin.db"), content);
    }
}

// The next holder removes a socket only where a guard puts one and only when nobody listens on
// it: never another program's socket that a lock file names, nor the live socket of another
// instance.
TEST(InstanceGuard, OnlyTheGuardsOwnDeadSocketIsRemoved) {
    test::TempDir root;
    fs::create_directories(root / "foreign");
    const auto live_private = root / "tovrin-Live12";
    const auto dead_private = root / "tovrin-Dead12";
    for (const auto& f : {live_private, dead_private}) {
        fs::create_directories(f);
        fs::permissions(f, fs::perms::owner_all, fs::perm_options::replace);
    }
    struct Case {
        fs::path socket;
        bool listening;
        bool removed;
    };
    const Case cases[] = {
        {root / "foreign/app.sock", true, false},
        {root / "foreign/app.sock", false, false},
        {root / "foreign/instance.sock", false, false},
        {live_private / "instance.sock", true, false},
        {dead_private / "instance.sock", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.socket.string() + (c.listening ? " listening" : " left"));
        fs::remove(c.socket);
        const int fd = bind_socket(c.socket, c.listening);
        ASSERT_NE(fd, -2);
        test::TempDir data;
        write_file_atomically(data / "instance.lock", c.socket.string() + "\n");
        {
            InstanceGuard next({data.path()});
            ASSERT_EQ(next.acquire({}, "/"), Outcome::Primary);
            EXPECT_EQ(next.socket_path(), data / "instance.sock");
        }
        EXPECT_EQ(fs::exists(fs::symlink_status(c.socket)), !c.removed);
        if (fd >= 0) ::close(fd);
    }
    EXPECT_TRUE(fs::exists(live_private));
    EXPECT_FALSE(fs::exists(dead_private));
}

// A lock that cannot be made names the folder and its error; one that another process holds
// names the folder that is shared.
TEST(InstanceGuard, TheRefusalNamesTheFolderAtFault) {
    test::TempDir root;
    const auto shared = root / "share/id";
    InstanceGuard host({root / "a/id", shared});
    ASSERT_EQ(host.take(), Outcome::Primary);
    InstanceGuard window({root / "b/id", shared});
    EXPECT_EQ(window.acquire({}, "/", 100ms), Outcome::NoAnswer);
    EXPECT_EQ(window.error_folder(), shared);
}

// A command line longer than the running instance reads is cut to what it reads, and handed over.
TEST(InstanceGuard, ALongCommandLineIsHandedOver) {
    const std::vector<std::string> many(700, std::string(99, 'f'));  // 70 KB
    const std::string control(20'000, '\x01');                      // six bytes each in JSON
    struct Case {
        std::vector<std::string> args;
        std::string cwd;
        std::size_t args_kept;
        bool cwd_kept;
    };
    const Case cases[] = {
        {{"--a", "b c"}, "/w", 2, true},
        {many, "/w", 642, true},
        {{"x", control, "y"}, "/w", 1, true},
        {{"x"}, "/" + control, 1, false},
    };
    for (const auto& c : cases) {
        const std::string line = hand_over_message(c.args, c.cwd);
        EXPECT_LE(line.size(), kMaxHandOverLine);
        ASSERT_TRUE(is_hand_over_message(line));
        const Json m = parse_json_strict(line);
        ASSERT_EQ(m["args"].size(), c.args_kept);
        for (std::size_t i = 0; i < c.args_kept; ++i) EXPECT_EQ(m["args"][i], c.args[i]);
        EXPECT_EQ(m["cwd"], c.cwd_kept ? c.cwd : "");
    }
    test::TempDir dir;
    InstanceGuard first({dir.path()});
    ASSERT_EQ(first.acquire({}, "/"), Outcome::Primary);
    Received received;
    received.watch(first);
    InstanceGuard second({dir.path()});
    EXPECT_EQ(second.acquire(many, "/"), Outcome::HandedOver);
    EXPECT_EQ(received.messages().size(), 1u);
}

// The test host takes the guard without listening: a window start beside it is told nobody
// answers, and a host beside a window is refused.
TEST(InstanceGuard, TheHostTakesTheSameGuard) {
    test::TempDir dir;
    {
        InstanceGuard host({dir.path()});
        ASSERT_EQ(host.take(), Outcome::Primary);
        EXPECT_EQ(host.listen_fd(), -1);
        InstanceGuard window({dir.path()});
        EXPECT_EQ(window.acquire({}, "/", 200ms), Outcome::NoAnswer);
    }
    InstanceGuard window({dir.path()});
    ASSERT_EQ(window.acquire({}, "/"), Outcome::Primary);
    InstanceGuard host({dir.path()});
    EXPECT_EQ(host.take(), Outcome::NoAnswer);
    // A restarted host waits for the one it replaces.
    auto restarted = std::async(std::launch::async, [&] { return host.take(5s); });
    std::this_thread::sleep_for(200ms);
    window.release();
    EXPECT_EQ(restarted.get(), Outcome::Primary);
}

// A socket and a private socket folder left behind by a holder that was killed are removed by
// the next holder.
TEST(InstanceGuard, LeftoversOfAKilledHolderAreRemoved) {
    test::TempDir root;
    const auto data = root / "data";
    const auto left = root / "tovrin-Ab12Cd";
    fs::create_directories(data);
    fs::create_directories(left);
    fs::permissions(left, fs::perms::owner_all, fs::perm_options::replace);  // as the guard makes it
    {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::strncpy(addr.sun_path, (left / "instance.sock").c_str(), sizeof addr.sun_path - 1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        ::close(fd);  // the socket file stays, as after kill -9
    }
    write_file_atomically(data / "instance.lock", (left / "instance.sock").string() + "\n");
    InstanceGuard next({data});
    ASSERT_EQ(next.acquire({}, "/"), Outcome::Primary);
    EXPECT_FALSE(fs::exists(left));
    const auto record = read_file_bytes(data / "instance.lock");
    EXPECT_EQ(std::string(record.begin(), record.end()), (data / "instance.sock").string() + "\n");
}

// A stopped holder (SIGSTOP) whose queue is already full: the later start must still end within
// its limit and say so, not hang in connect().
TEST(InstanceGuard, AFullQueueOfAHolderThatNeverAcceptsStillEndsTheSecondStart) {
    test::TempDir dir;
    InstanceGuard first({dir.path()});
    ASSERT_EQ(first.acquire({}, "/"), Outcome::Primary);
    std::vector<int> queued;
    for (int i = 0; i < 256; ++i) {
        const int fd = connect_silently(first.socket_path(), true);
        if (fd < 0) break;
        queued.push_back(fd);
    }
    ASSERT_LT(queued.size(), 256u) << "the holder's queue never filled";
    auto second = std::async(std::launch::async, [&] {
        InstanceGuard guard({dir.path()});
        return guard.acquire({}, "/", 500ms);
    });
    const bool ended = second.wait_for(20s) == std::future_status::ready;
    if (!ended) first.release();  // unblocks a start stuck in connect(), so the test can end
    EXPECT_TRUE(ended);
    EXPECT_EQ(second.get(), Outcome::NoAnswer);
    for (int fd : queued) ::close(fd);
}

// Connections that send nothing are read only when something arrives: a hand-over behind them
// is taken while they are all still open.
TEST(InstanceGuard, SilentConnectionsDoNotHoldUpAHandOverBehindThem) {
    test::TempDir dir;
    InstanceGuard first({dir.path()});
    ASSERT_EQ(first.acquire({}, "/"), Outcome::Primary);
    Received received;
    received.watch(first);
    std::vector<int> silent;
    for (int i = 0; i < 300; ++i) silent.push_back(connect_silently(first.socket_path()));
    InstanceGuard second({dir.path()});
    EXPECT_EQ(second.acquire({"--y"}, "/"), Outcome::HandedOver);
    EXPECT_EQ(received.messages().size(), 1u);
    for (int fd : silent) {
        EXPECT_GE(fd, 0);
        ::close(fd);
    }
}

// Only a well-formed hand-over acts and is answered; a silent connection, one that goes away
// half-way, and any line that is no hand-over are dropped without an answer.
TEST(InstanceGuard, OnlyAWellFormedHandOverIsAnswered) {
    test::TempDir dir;
    InstanceGuard first({dir.path()});
    ASSERT_EQ(first.acquire({}, "/"), Outcome::Primary);
    Received received;
    received.watch(first);
    const std::string lines[] = {
        "{\"args\":[],\"cwd\":\"/\0\"}\n"s,
        "{\"args\":[],\"cwd\":\"/\xff\"}\n",
        "\n",
        "raise\n",
        "{\"cwd\":\"/\"}\n",
        "{\"args\":[]}\n",
        "{\"args\":\"x\",\"cwd\":\"/\"}\n",
        "{\"args\":[1],\"cwd\":\"/\"}\n",
        "{\"args\":[],\"cwd\":null}\n",
        "[]\n",
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line);
        const int fd = connect_silently(first.socket_path());
        ASSERT_EQ(::send(fd, line.data(), line.size(), 0), static_cast<ssize_t>(line.size()));
        char c;
        EXPECT_EQ(::recv(fd, &c, 1, 0), 0);  // closed, nothing said
        ::close(fd);
    }
    const int broken = connect_silently(first.socket_path());
    ASSERT_EQ(::send(broken, "{\"args\"", 7, 0), 7);
    ::close(broken);
    const int silent = connect_silently(first.socket_path());
    char c;
    EXPECT_EQ(::recv(silent, &c, 1, 0), 0);  // dropped when its time is up
    ::close(silent);
    EXPECT_TRUE(received.messages().empty());
    EXPECT_TRUE(is_hand_over_message("{\"args\":[\"--x\"],\"cwd\":\"/home/a b\",\"more\":1}"));
}

// An ending instance (a restart) no longer takes hand-overs: its successor waits for the guard
// instead of handing its start to it; a start that finds nobody to answer ends.
TEST(InstanceGuard, ARestartWaitsForTheEndingInstanceInsteadOfHandingOver) {
    test::TempDir dir;
    auto first = std::make_unique<InstanceGuard>(std::vector<fs::path>{dir.path()});
    ASSERT_EQ(first->acquire({}, "/"), Outcome::Primary);
    Received received;
    received.watch(*first);
    first->set_answering(false);
    InstanceGuard other({dir.path()});
    EXPECT_EQ(other.acquire({}, "/", 300ms), Outcome::NoAnswer);
    auto ending = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(400ms);
        first->release();
    });
    InstanceGuard restarted({dir.path()});
    EXPECT_EQ(restarted.acquire({}, "/", 10s), Outcome::Primary);
    ending.get();
    EXPECT_TRUE(received.messages().empty());
    EXPECT_GE(restarted.listen_fd(), 0);
}

TEST(InstanceGuard, TheGuardIsFreeAgainAfterRelease) {
    test::TempDir dir;
    {
        InstanceGuard first({dir.path()});
        ASSERT_EQ(first.acquire({}, "/"), Outcome::Primary);
    }
    InstanceGuard next({dir.path()});
    EXPECT_EQ(next.acquire({}, "/", 0ms), Outcome::Primary);
}

}  // namespace
}  // namespace tovrin
