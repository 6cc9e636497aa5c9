#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "app/instance_guard.hpp"
#include "support/temp_home.hpp"
#include "util/strict_json.hpp"

namespace tovrin {
namespace {

using namespace std::chrono_literals;
using Outcome = InstanceGuard::Outcome;

TEST(InstanceGuard, SecondStartHandsItsCommandLineToTheFirst) {
    test::TempDir dir;
    InstanceGuard first(dir.path(), "com.example.guard");
    ASSERT_EQ(first.acquire({}, "/"), Outcome::Primary);
    ASSERT_GE(first.listen_fd(), 0);

    std::promise<std::string> received;
    std::atomic<bool> stop{false};
    std::thread server([&] {
        while (!stop) {
            if (auto m = first.accept_hand_over()) {
                received.set_value(*m);
                return;
            }
            std::this_thread::sleep_for(10ms);
        }
    });
    InstanceGuard second(dir.path(), "com.example.guard");
    EXPECT_EQ(second.acquire({"--open", "a b.pdf"}, "/work/dir"), Outcome::HandedOver);
    auto fut = received.get_future();
    ASSERT_EQ(fut.wait_for(5s), std::future_status::ready);
    Json m = parse_json_strict(fut.get());
    EXPECT_EQ(m["args"], Json::array({"--open", "a b.pdf"}));
    EXPECT_EQ(m["cwd"], "/work/dir");
    stop = true;
    server.join();
}

// The holder answers from its event loop; a command or its own start may keep that busy for a
// few seconds. The second start waits for it on one connection and hands over exactly once.
TEST(InstanceGuard, ABusyHolderStillTakesTheHandOverOnce) {
    test::TempDir dir;
    InstanceGuard first(dir.path(), "com.example.guard");
    ASSERT_EQ(first.acquire({}, "/"), Outcome::Primary);
    std::vector<std::string> received;
    std::thread busy([&] {
        std::this_thread::sleep_for(3500ms);
        const auto until = std::chrono::steady_clock::now() + 1s;
        while (std::chrono::steady_clock::now() < until) {
            while (auto m = first.accept_hand_over()) received.push_back(*m);
            std::this_thread::sleep_for(10ms);
        }
    });
    InstanceGuard second(dir.path(), "com.example.guard");
    EXPECT_EQ(second.acquire({"--x"}, "/"), Outcome::HandedOver);
    busy.join();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(parse_json_strict(received[0])["args"], Json::array({"--x"}));
}

TEST(InstanceGuard, AHolderThatNeverAnswersIsReportedNotJoined) {
    test::TempDir dir;
    InstanceGuard first(dir.path(), "com.example.guard");
    ASSERT_EQ(first.acquire({}, "/"), Outcome::Primary);
    InstanceGuard second(dir.path(), "com.example.guard");
    EXPECT_EQ(second.acquire({}, "/", 0ms, 300ms), Outcome::NoAnswer);
}

TEST(InstanceGuard, ARestartWaitsForTheEndingInstanceInsteadOfHandingOver) {
    test::TempDir dir;
    auto first = std::make_unique<InstanceGuard>(dir.path(), "com.example.guard");
    ASSERT_EQ(first->acquire({}, "/"), Outcome::Primary);
    // The old instance is still listening (and would answer) but lets go shortly.
    std::atomic<bool> answered{false};
    std::thread ending([&] {
        auto until = std::chrono::steady_clock::now() + 400ms;
        while (std::chrono::steady_clock::now() < until) {
            if (first->accept_hand_over()) answered = true;
            std::this_thread::sleep_for(10ms);
        }
        first->release();
    });
    InstanceGuard restarted(dir.path(), "com.example.guard");
    EXPECT_EQ(restarted.acquire({}, "/", 10s), Outcome::Primary);
    ending.join();
    EXPECT_FALSE(answered);
    EXPECT_GE(restarted.listen_fd(), 0);
}

TEST(InstanceGuard, TheGuardIsFreeAgainAfterRelease) {
    test::TempDir dir;
    {
        InstanceGuard first(dir.path(), "com.example.guard");
        ASSERT_EQ(first.acquire({}, "/"), Outcome::Primary);
    }
    InstanceGuard next(dir.path(), "com.example.guard");
    EXPECT_EQ(next.acquire({}, "/", 0ms, 200ms), Outcome::Primary);
}

TEST(InstanceGuard, FolderIsTheRuntimeDirWhenItExists) {
    test::TempDir dir;
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    std::string keep = saved != nullptr ? saved : "";
    setenv("XDG_RUNTIME_DIR", dir.path().c_str(), 1);
    EXPECT_EQ(instance_guard_folder("/fallback"), dir.path());
    setenv("XDG_RUNTIME_DIR", (dir.path() / "missing").c_str(), 1);
    EXPECT_EQ(instance_guard_folder("/fallback"), "/fallback");
    unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(instance_guard_folder("/fallback"), "/fallback");
    if (saved != nullptr) setenv("XDG_RUNTIME_DIR", keep.c_str(), 1);
}

}  // namespace
}  // namespace tovrin
