#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "app/instance_guard.hpp"
#include "support/temp_home.hpp"
#include "util/strict_json.hpp"

namespace tovrin {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Outcome = InstanceGuard::Outcome;

// The running instance's loop as the window runs it: the listening socket and every accepted
// connection are polled; a connection is read only when it is readable and dropped at its
// deadline. Runs until `stop` is set; answers the messages received.
std::vector<std::string> run_holder_loop(InstanceGuard& guard, const std::atomic<bool>& stop,
                                         std::chrono::milliseconds read_time = 2000ms) {
    std::vector<std::string> received;
    std::vector<std::unique_ptr<HandOverConnection>> open;
    while (!stop) {
        std::vector<pollfd> fds{{guard.listen_fd(), POLLIN, 0}};
        for (auto& c : open) fds.push_back({c->fd(), POLLIN, 0});
        ::poll(fds.data(), fds.size(), 10);
        if (fds[0].revents != 0) {
            for (auto& c : guard.accept_connections(read_time)) open.push_back(std::move(c));
        }
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (fds[i].revents == 0) continue;
            auto& c = open[i - 1];
            const auto state = c->read();
            if (state == HandOverConnection::State::Received) received.push_back(c->message());
            if (state != HandOverConnection::State::Waiting) c.reset();
        }
        std::erase_if(open, [](const auto& c) { return c == nullptr || c->deadline() <= Clock::now(); });
    }
    return received;
}

// A local connection to the holder's socket that sends nothing.
int connect_silently(const std::filesystem::path& socket, bool nonblocking = false) {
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

class RuntimeDir {
public:
    RuntimeDir() : saved_(std::getenv("XDG_RUNTIME_DIR") != nullptr ? std::getenv("XDG_RUNTIME_DIR") : ""), had_(std::getenv("XDG_RUNTIME_DIR") != nullptr) {}
    ~RuntimeDir() { had_ ? setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1) : unsetenv("XDG_RUNTIME_DIR"); }
    void set(const std::filesystem::path& p) { p.empty() ? unsetenv("XDG_RUNTIME_DIR") : setenv("XDG_RUNTIME_DIR", p.c_str(), 1); }

private:
    std::string saved_;
    bool had_;
};

TEST(InstanceGuard, SecondStartHandsItsCommandLineToTheFirst) {
    test::TempDir dir;
    InstanceGuard first(dir.path());
    ASSERT_EQ(first.acquire({}, "/"), Outcome::Primary);
    ASSERT_GE(first.listen_fd(), 0);
    EXPECT_EQ(first.lock_path(), dir.path() / "instance.lock");
    EXPECT_EQ(first.socket_path(), dir.path() / "instance.sock");

    std::atomic<bool> stop{false};
    auto holder = std::async(std::launch::async, [&] { return run_holder_loop(first, stop); });
    InstanceGuard second(dir.path());
    EXPECT_EQ(second.acquire({"--open", "a b.pdf"}, "/work/dir"), Outcome::HandedOver);
    stop = true;
    const auto received = holder.get();
    ASSERT_EQ(received.size(), 1u);
    Json m = parse_json_strict(received[0]);
    EXPECT_EQ(m["args"], Json::array({"--open", "a b.pdf"}));
    EXPECT_EQ(m["cwd"], "/work/dir");
}

// The guard lives with the data: starts whose runtime folders differ (or that have none, as under
// su, cron or a bare ssh session) meet it all the same, also when the data folder's path is too
// long for a socket and the holder listens elsewhere. The one that hands over changes nothing
// in the data folder.
TEST(InstanceGuard, StartsOnOneDataFolderMeetWhateverTheirRuntimeFolder) {
    test::TempDir root;
    const auto runtime_a = root / "run-a";
    const auto runtime_b = root / "run-b";
    std::filesystem::create_directories(runtime_a);
    std::filesystem::create_directories(runtime_b);
    const auto short_data = root / "config/com.example.app";
    const auto long_data = root / (std::string(70, 'd') + "/config/com.example.app");
    struct Case {
        std::filesystem::path data;
        std::filesystem::path first_runtime, second_runtime;
    };
    const Case cases[] = {
        {short_data, runtime_a, {}},
        {short_data, {}, runtime_b},
        {long_data, runtime_a, runtime_b},
        {long_data, runtime_a, {}},
        {long_data, {}, runtime_b},
    };
    RuntimeDir env;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data.string() + " runtime " + c.first_runtime.string() + " then " + c.second_runtime.string());
        env.set(c.first_runtime);
        InstanceGuard first(c.data);
        ASSERT_EQ(first.acquire({}, "/"), Outcome::Primary);
        ASSERT_GE(first.listen_fd(), 0);
        if (c.data == long_data) {
            EXPECT_NE(first.socket_path().parent_path(), c.data);
        }

        auto listing = [&] {
            std::vector<std::pair<std::string, std::filesystem::file_time_type>> out;
            for (const auto& e : std::filesystem::directory_iterator(c.data)) out.emplace_back(e.path().filename(), e.last_write_time());
            std::sort(out.begin(), out.end());
            return out;
        };
        const auto before = listing();
        env.set(c.second_runtime);
        std::atomic<bool> stop{false};
        auto holder = std::async(std::launch::async, [&] { return run_holder_loop(first, stop); });
        InstanceGuard second(c.data);
        EXPECT_EQ(second.acquire({"--x"}, "/", 0ms, 5s), Outcome::HandedOver);
        stop = true;
        EXPECT_EQ(holder.get().size(), 1u);
        EXPECT_EQ(listing(), before);
    }
}

// A stopped holder (SIGSTOP, or a loop that does not come back) whose queue is already full:
// the later start must still end within its limit and say so, not hang in connect().
TEST(InstanceGuard, AFullQueueOfAHolderThatNeverAcceptsStillEndsTheSecondStart) {
    test::TempDir dir;
    InstanceGuard first(dir.path());
    ASSERT_EQ(first.acquire({}, "/"), Outcome::Primary);
    std::vector<int> queued;
    for (int i = 0; i < 64; ++i) {
        const int fd = connect_silently(first.socket_path(), true);
        if (fd < 0) break;
        queued.push_back(fd);
    }
    ASSERT_LT(queued.size(), 64u) << "the holder's queue never filled";
    auto second = std::async(std::launch::async, [&] {
        InstanceGuard guard(dir.path());
        return guard.acquire({}, "/", 0ms, 500ms);
    });
    const bool ended = second.wait_for(20s) == std::future_status::ready;
    if (!ended) first.release();  // unblocks a start stuck in connect(), so the test can end
    EXPECT_TRUE(ended);
    EXPECT_EQ(second.get(), Outcome::NoAnswer);
    for (int fd : queued) ::close(fd);
}

// Connections that send nothing are read only when something arrives: a hand-over behind them
// is taken while they are all still open, rather than after each one's time has run out.
TEST(InstanceGuard, SilentConnectionsDoNotHoldUpAHandOverBehindThem) {
    test::TempDir dir;
    InstanceGuard first(dir.path());
    ASSERT_EQ(first.acquire({}, "/"), Outcome::Primary);
    std::atomic<bool> stop{false};
    // Far longer than the test may take: a loop that waited on them would never get past them.
    auto holder = std::async(std::launch::async, [&] { return run_holder_loop(first, stop, 3600s); });
    std::vector<int> silent;
    for (int i = 0; i < 5; ++i) silent.push_back(connect_silently(first.socket_path()));
    InstanceGuard second(dir.path());
    EXPECT_EQ(second.acquire({"--y"}, "/", 0ms, 10s), Outcome::HandedOver);
    stop = true;
    EXPECT_EQ(holder.get().size(), 1u);
    for (int fd : silent) {
        EXPECT_GE(fd, 0);
        ::close(fd);
    }
}

// A silent connection is dropped when its time is up; one that sends half a line and goes away
// is dropped too; neither is taken for a hand-over.
TEST(InstanceGuard, SilentAndBrokenConnectionsAreDroppedWithoutAHandOver) {
    test::TempDir dir;
    InstanceGuard first(dir.path());
    ASSERT_EQ(first.acquire({}, "/"), Outcome::Primary);
    const int silent = connect_silently(first.socket_path());
    const int broken = connect_silently(first.socket_path());
    ASSERT_EQ(::send(broken, "{\"args\"", 7, 0), 7);
    ::close(broken);
    std::atomic<bool> stop{false};
    auto holder = std::async(std::launch::async, [&] { return run_holder_loop(first, stop, 100ms); });
    // Dropped by the holder: the silent connection reads the end of the stream.
    char c;
    EXPECT_EQ(::recv(silent, &c, 1, 0), 0);
    stop = true;
    EXPECT_TRUE(holder.get().empty());
    ::close(silent);
}

// The holder answers from its event loop; a command or its own start may keep that busy for a
// few seconds. The second start waits for it on one connection and hands over exactly once.
TEST(InstanceGuard, ABusyHolderStillTakesTheHandOverOnce) {
    test::TempDir dir;
    InstanceGuard first(dir.path());
    ASSERT_EQ(first.acquire({}, "/"), Outcome::Primary);
    std::atomic<bool> stop{false};
    auto busy = std::async(std::launch::async, [&] {
        std::this_thread::sleep_for(3500ms);
        return run_holder_loop(first, stop);
    });
    InstanceGuard second(dir.path());
    EXPECT_EQ(second.acquire({"--x"}, "/"), Outcome::HandedOver);
    stop = true;
    const auto received = busy.get();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(parse_json_strict(received[0])["args"], Json::array({"--x"}));
}

TEST(InstanceGuard, AHolderThatNeverAnswersIsReportedNotJoined) {
    test::TempDir dir;
    InstanceGuard first(dir.path());
    ASSERT_EQ(first.acquire({}, "/"), Outcome::Primary);
    InstanceGuard second(dir.path());
    EXPECT_EQ(second.acquire({}, "/", 0ms, 300ms), Outcome::NoAnswer);
}

TEST(InstanceGuard, ARestartWaitsForTheEndingInstanceInsteadOfHandingOver) {
    test::TempDir dir;
    auto first = std::make_unique<InstanceGuard>(dir.path());
    ASSERT_EQ(first->acquire({}, "/"), Outcome::Primary);
    // The old instance is still listening (and would answer) but lets go shortly.
    std::atomic<bool> stop{false};
    auto ending = std::async(std::launch::async, [&] {
        std::thread timer([&] {
            std::this_thread::sleep_for(400ms);
            stop = true;
        });
        auto received = run_holder_loop(*first, stop);
        timer.join();
        first->release();
        return received;
    });
    InstanceGuard restarted(dir.path());
    EXPECT_EQ(restarted.acquire({}, "/", 10s), Outcome::Primary);
    EXPECT_TRUE(ending.get().empty());
    EXPECT_GE(restarted.listen_fd(), 0);
}

TEST(InstanceGuard, TheGuardIsFreeAgainAfterRelease) {
    test::TempDir dir;
    {
        InstanceGuard first(dir.path());
        ASSERT_EQ(first.acquire({}, "/"), Outcome::Primary);
    }
    InstanceGuard next(dir.path());
    EXPECT_EQ(next.acquire({}, "/", 0ms, 200ms), Outcome::Primary);
}

}  // namespace
}  // namespace tovrin
