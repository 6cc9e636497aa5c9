/*
 * Runs the reset_all_data command and spawn_detached and judges both by what they leave on disk.
 * The reset tests call the command through TestApp and look in its data directory for the
 * pending_wipe.json marker, the temporary file and the database. The spawn tests start a shell
 * that writes down what it received, then poll for that file, because a detached child offers the
 * test nothing to wait on.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "commands/app/detached_spawn.hpp"
#include "support/test_app.hpp"
#include "util/file_ops.hpp"

namespace tovrin {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Polls up to 100 times, 50 ms apart, so about five seconds in all. Text counts as complete when
// it contains END and closes with a newline, which keeps a half-written file from being parsed; a
// timeout gives an empty string.
std::string wait_for_file(const fs::path& p) {
    for (int i = 0; i < 100; ++i) {
        std::ifstream in(p);
        std::stringstream s;
        s << in.rdbuf();
        std::string t = s.str();
        if (!t.empty() && t.back() == '\n' && t.find("END") != std::string::npos) return t;
        std::this_thread::sleep_for(50ms);
    }
    return "";
}

TEST(ResetAllData, WritesTheMarkerAtomicallyAndCanBeRepeated) {
    test::TestApp app;
    const fs::path marker = app.dirs().data_dir / "pending_wipe.json";
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(app.ok("reset_all_data"), nullptr);
        auto bytes = read_file_bytes(marker);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "{}");
        EXPECT_FALSE(fs::exists(app.dirs().data_dir / "pending_wipe.json.tmp"));
    }
    // Nothing is deleted now.
    EXPECT_TRUE(fs::exists(app.dirs().data_dir / "tovrin.db"));
}

TEST(ResetAllData, AFailedWriteIsTheAnswerAndLeavesNoMarker) {
    test::TestApp app;
    set_file_fault_hook_for_tests([](std::string_view step, const fs::path&) -> std::error_code {
        if (step == "write") return std::make_error_code(std::errc::no_space_on_device);
        return {};
    });
    std::string err = app.err("reset_all_data");
    // The hook is set through a free function, not on app, so it is removed as soon as the command
    // has answered.
    set_file_fault_hook_for_tests(nullptr);
    // rfind with position 0 can match at the start alone, so this is a prefix test.
    EXPECT_EQ(err.rfind("Could not write ", 0), 0u) << err;
    EXPECT_FALSE(fs::exists(app.dirs().data_dir / "pending_wipe.json"));
    EXPECT_FALSE(fs::exists(app.dirs().data_dir / "pending_wipe.json.tmp"));
}

TEST(DetachedSpawn, SameArgumentsFolderAndEnvironmentPlusTheDelay) {
    test::TempDir dir;
    const fs::path out = dir / "child.txt";
    setenv("TOVRIN_RESTART_DELAY_MS", "99", 1);  // an inherited value is replaced
    // A descriptor without close-on-exec, like a lock a library might hold: it must not reach
    // the new program.
    int leaky = ::open((dir / "leaky-lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(leaky, 0);
    // With sh -c, the argument after the script becomes $0 and the rest become $@, hence the
    // expected "prog|--open|a b|". $$ stays the main shell's pid inside the pipeline, so ls lists
    // that shell's descriptors, and grep -c prints 0 when none match.
    const std::string script =
        "{ printf '%s|' \"$0\" \"$@\"; echo; echo \"delay=$TOVRIN_RESTART_DELAY_MS\"; pwd; ls -l /proc/$$/fd/ | "
        "grep -c leaky-lock; echo END; } > '" + out.string() + "'";
    std::string err = spawn_detached("/bin/sh", "sh", {"-c", script, "prog", "--open", "a b"}, dir.path(),
                                     {{"TOVRIN_RESTART_DELAY_MS", "1500"}});
    ::close(leaky);
    unsetenv("TOVRIN_RESTART_DELAY_MS");
    EXPECT_EQ(err, "");
    std::string text = wait_for_file(out);
    ASSERT_FALSE(text.empty()) << "the child did not run";
    std::istringstream lines(text);
    std::string args, delay, cwd, fds;
    std::getline(lines, args);
    std::getline(lines, delay);
    std::getline(lines, cwd);
    std::getline(lines, fds);
    EXPECT_EQ(args, "prog|--open|a b|");
    EXPECT_EQ(delay, "delay=1500");
    // pwd may print a resolved path, so the temporary folder is made canonical before comparing.
    EXPECT_EQ(fs::path(cwd), fs::canonical(dir.path()));
    EXPECT_EQ(fds, "0") << "the parent's descriptors must not reach the new program";
}

TEST(DetachedSpawn, AProgramThatCannotStartIsAnErrorAndNothingRuns) {
    test::TempDir dir;
    std::string err = spawn_detached(dir / "no-such-program", "x", {}, dir.path(), {});
    EXPECT_NE(err, "");
    EXPECT_NE(err.find("No such file or directory"), std::string::npos) << err;
    // Here the program exists and the working folder does not; the failure must still come back to
    // the caller.
    err = spawn_detached("/bin/sh", "sh", {"-c", "true"}, dir / "no-such-folder", {});
    EXPECT_NE(err.find("No such file or directory"), std::string::npos) << err;
}

TEST(DetachedSpawn, FindsThisProgram) {
    EXPECT_EQ(current_executable().filename().string().rfind("tovrin_tests_", 0), 0u);
}

}  // namespace
}  // namespace tovrin
