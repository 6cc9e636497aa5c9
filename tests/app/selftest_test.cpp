// selftest_config and selftest_report against TOVRIN_SELFTEST_OUT.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "support/test_app.hpp"

namespace tovrin::test {

namespace {

namespace fs = std::filesystem;

// Fixture that runs the self-test commands through a TestApp, with TOVRIN_SELFTEST_OUT naming the
// report path. The variable belongs to the whole process, so TearDown clears it even when an
// assertion ended the test early.
class SelftestEnv : public ::testing::Test {
protected:
    void TearDown() override { ::unsetenv("TOVRIN_SELFTEST_OUT"); }
    void set(const std::string& value) { ::setenv("TOVRIN_SELFTEST_OUT", value.c_str(), 1); }
    // Binary mode keeps the bytes as written. A file that cannot be opened gives an empty string,
    // so the comparison fails instead of throwing.
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    TestApp app;
    TempDir dir;
};

TEST_F(SelftestEnv, ConfigAnswersNullWhenUnsetOrEmptyAndAnAbsolutePathOtherwise) {
    ::unsetenv("TOVRIN_SELFTEST_OUT");
    EXPECT_TRUE(app.ok("selftest_config").is_null());
    set("");
    EXPECT_TRUE(app.ok("selftest_config").is_null());
    set((dir.path() / "r.json").string());
    EXPECT_EQ(app.ok("selftest_config"), Json((dir.path() / "r.json").string()));
    // A bare file name is taken in the working folder, so its folder is never "/".
    set("report.json");
    EXPECT_EQ(app.ok("selftest_config"), Json((fs::current_path() / "report.json").string()));
}

TEST_F(SelftestEnv, ReportCreatesMissingFoldersWritesTheTextAndEndsWithTheVerdict) {
    fs::path target = dir.path() / "a" / "b" / "report.json";
    set(target.string());
    // The report travels as a string, so its spacing and line breaks must reach the file as sent;
    // the separate ok argument decides the exit code.
    EXPECT_TRUE(app.ok("selftest_report", {{"json", "{\n  \"ok\": false\n}"}, {"ok", false}}).is_null());
    EXPECT_EQ(read(target), "{\n  \"ok\": false\n}");
    EXPECT_FALSE(fs::exists(target.string() + ".tmp"));
    app.ok("selftest_report", {{"json", "{}"}, {"ok", true}});
    EXPECT_EQ(read(target), "{}");
    // The shell records the codes in call order: 1 for the report with ok false, then 0 for ok
    // true.
    EXPECT_EQ(app.shell().exit_codes, (std::vector<int>{1, 0}));
}

TEST_F(SelftestEnv, ReportRefusalsLeaveTheProcessRunning) {
    ::unsetenv("TOVRIN_SELFTEST_OUT");
    EXPECT_EQ(app.err("selftest_report", {{"json", "{}"}, {"ok", true}}), "The self-test is not enabled");
    set("");
    EXPECT_EQ(app.err("selftest_report", {{"json", "{}"}, {"ok", true}}), "The self-test is not enabled");
    // A file where the report's folder belongs.
    std::ofstream(dir.path() / "file") << "x";
    set((dir.path() / "file" / "report.json").string());
    std::string e = app.err("selftest_report", {{"json", "{}"}, {"ok", true}});
    // A backward search from position 0 can match only at the start, so a result of 0 means the
    // message begins with this prefix. The reason that follows is left open.
    EXPECT_EQ(e.rfind("Could not create " + (dir.path() / "file").string() + ": ", 0), 0u) << e;
    // A folder that cannot be written.
    if (::geteuid() != 0) {
        fs::create_directories(dir.path() / "ro");
        ::chmod((dir.path() / "ro").c_str(), 0500);
        set((dir.path() / "ro" / "report.json").string());
        e = app.err("selftest_report", {{"json", "{}"}, {"ok", true}});
        EXPECT_EQ(e.rfind("Could not write the report: ", 0), 0u) << e;
        ::chmod((dir.path() / "ro").c_str(), 0700);
    }
    set((dir.path() / "is-a-folder").string());
    // The target itself is a folder here, so its parent exists and the failure comes from writing.
    fs::create_directories(dir.path() / "is-a-folder");
    e = app.err("selftest_report", {{"json", "{}"}, {"ok", true}});
    EXPECT_EQ(e.rfind("Could not write the report: ", 0), 0u) << e;
    // A refusal is answered as an error and must not request an exit.
    EXPECT_TRUE(app.shell().exit_codes.empty());
}

}  // namespace

}  // namespace tovrin::test
