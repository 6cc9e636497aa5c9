/*
 * Runs setup_app as a whole against temporary folders: a first start, starts that must stop, and
 * the reset requested by pending_wipe.json. ScopedHome redirects the folders through environment
 * variables, so each test declares it before calling setup_app. A failed start is seen through the
 * empty result, the text on stderr and the messages kept by CapturingReporter. The environment,
 * the stderr capture and the file fault hook are process-wide, so they have to be put back before
 * other tests run.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "app/startup.hpp"
#include "backup/pending_wipe.hpp"
#include "db/open_database.hpp"
#include "support/temp_home.hpp"
#include "util/file_ops.hpp"

using namespace tovrin;
namespace fs = std::filesystem;

namespace {

// Points the XDG folders at a fresh temporary home for one test.
class ScopedHome {
public:
    ScopedHome() {
        setenv("HOME", dir.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir.path() / "data").c_str(), 1);
        // While this variable is set, even to an empty value, no dialog is shown, which would
        // break the tests that expect one.
        unsetenv("TOVRIN_SELFTEST_OUT");
    }
    // The body runs before the member dir is destroyed, so isolate_home is called while the
    // temporary folder still exists.
    ~ScopedHome() { test::isolate_home(); }
    // The data folder lies under XDG_CONFIG_HOME; the local folder below lies under XDG_DATA_HOME.
    fs::path data_dir() const { return dir.path() / "config" / kAppIdentifier; }
    fs::path local_dir() const { return dir.path() / "data" / kAppIdentifier; }
    test::TempDir dir;
};

// Takes the place of the fatal error dialog and joins title and text with "|", so one search can
// check both.
class CapturingReporter : public StartupReporter {
public:
    void show_fatal(const std::string& title, const std::string& text) override { shown.push_back(title + "|" + text); }
    std::vector<std::string> shown;
};

}  // namespace

TEST(Startup, FreshStartCreatesFoldersAndDatabase) {
    ScopedHome home;
    CapturingReporter rep;
    auto state = setup_app(&rep);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->data_dir(), home.data_dir());
    EXPECT_EQ(state->local_data_dir(), home.local_dir());
    EXPECT_TRUE(fs::exists(home.data_dir() / "tovrin.db"));
    EXPECT_TRUE(rep.shown.empty());
}

TEST(Startup, AFileWhereTheDataFolderShouldBeIsFatal) {
    ScopedHome home;
    // Only the parent is created, so the stream below makes a plain file under the data folder's
    // own name.
    fs::create_directories(home.data_dir().parent_path());
    std::ofstream(home.data_dir()) << "in the way";
    CapturingReporter rep;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(setup_app(&rep));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("Tovrin could not start: Could not create the application data directory: ", 0), 0u) << err;
    ASSERT_EQ(rep.shown.size(), 1u);
    // The data directory follows the reason after a blank line, so it is searched for at any
    // position rather than at a fixed one.
    EXPECT_NE(rep.shown[0].find("\n\nData directory:\n" + home.data_dir().string()), std::string::npos);
    EXPECT_EQ(rep.shown[0].rfind("Tovrin could not start|Could not create the application data directory: ", 0), 0u);
}

TEST(Startup, UnresolvableLocalFolderNamesTheDataFolder) {
    ScopedHome home;
    setenv("XDG_DATA_HOME", (home.dir.path() / "config").c_str(), 1);  // the same folder as the data folder
    CapturingReporter rep;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(setup_app(&rep));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Could not resolve the local data directory: "), std::string::npos) << err;
    ASSERT_EQ(rep.shown.size(), 1u);
    // The data folder was resolved before the local one failed, so the dialog can still name it.
    EXPECT_NE(rep.shown[0].find("Data directory:\n" + home.data_dir().string()), std::string::npos);
}

TEST(Startup, SelfTestModeNeverShowsADialog) {
    ScopedHome home;
    // Both variables hold relative paths, leaving no absolute base from which to resolve the data
    // folder.
    setenv("HOME", "relative", 1);
    setenv("XDG_CONFIG_HOME", "also-relative", 1);
    // Set but empty still counts as self-test mode here, whereas selftest_config answers null for
    // an empty value.
    setenv("TOVRIN_SELFTEST_OUT", "", 1);
    CapturingReporter rep;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(setup_app(&rep));
    std::string err = testing::internal::GetCapturedStderr();
    unsetenv("TOVRIN_SELFTEST_OUT");
    EXPECT_EQ(err.rfind("Tovrin could not start: Could not resolve the application data directory: ", 0), 0u) << err;
    EXPECT_TRUE(rep.shown.empty());
}

TEST(Startup, TooHighDatabaseVersionIsFatalAndUntouched) {
    ScopedHome home;
    fs::create_directories(home.data_dir());
    {
        // The inner scope ends this connection's life before setup_app opens the same file.
        auto c = db::Connection::open(home.data_dir() / "tovrin.db", db::kReadWriteCreateFlags);
        // Version 13 is above what the program accepts, so the migration step must refuse it.
        c.exec_batch("CREATE TABLE t (x); PRAGMA user_version = 13");
    }
    CapturingReporter rep;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(setup_app(&rep));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Tovrin could not start: Could not open the database: database migration failed: "), std::string::npos);
    // The refusal must come before any backups folder is made.
    EXPECT_FALSE(fs::exists(home.data_dir() / "backups"));
}

TEST(Startup, PendingWipeRemovesEverythingBeforeTheDatabaseOpens) {
    ScopedHome home;
    { auto s = setup_app(nullptr); ASSERT_TRUE(s); s->db.with([](db::Connection& c) { c.execute("UPDATE app_settings SET vendor_name = 'Old'"); }); }
    fs::create_directories(home.data_dir() / "assets");
    fs::create_directories(home.local_dir() / "archive");
    std::ofstream(home.data_dir() / "assets" / "logo.png") << "x";
    // The marker's presence alone triggers the wipe: this text is not valid JSON, and the reset
    // still runs.
    std::ofstream(home.data_dir() / "pending_wipe.json") << "not even json";
    testing::internal::CaptureStderr();
    // A null reporter is accepted, so the outcome is read from stderr and the returned state.
    auto state = setup_app(nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(state);
    EXPECT_EQ(err, "All data was reset.\n");
    EXPECT_FALSE(fs::exists(home.data_dir() / "pending_wipe.json"));
    EXPECT_FALSE(fs::exists(home.data_dir() / "assets"));
    EXPECT_FALSE(fs::exists(home.local_dir() / "archive"));
    // The name was set to Old before the wipe, so an empty string shows a newly created database,
    // not the earlier one reopened.
    EXPECT_EQ(state->db.with([](db::Connection& c) {
                  return c.query_row("SELECT vendor_name FROM app_settings", [](const db::Row& r) { return r.text(0); });
              }),
              "");
}

TEST(Startup, AFailedWipeKeepsItsMarkerAndStopsTheStart) {
    ScopedHome home;
    { ASSERT_TRUE(setup_app(nullptr)); }
    std::ofstream(home.data_dir() / "pending_wipe.json") << "{}";
    fs::create_directories(home.local_dir() / "fonts");
    std::ofstream(home.data_dir() / "tovrin.db-wal") << "stale";
    // Removal reports "busy" for two targets, the WAL file in the data folder and fonts in the
    // local folder. An empty error code lets every other step go ahead.
    set_file_fault_hook_for_tests([](std::string_view step, const fs::path& p) {
        if (step == "remove" && (p.filename() == "fonts" || p.filename() == "tovrin.db-wal")) return std::make_error_code(std::errc::device_or_resource_busy);
        return std::error_code();
    });
    CapturingReporter rep;
    testing::internal::CaptureStderr();
    auto state = setup_app(&rep);
    std::string err = testing::internal::GetCapturedStderr();
    // The hook is cleared before the checks, and the retry at the end needs removals to work
    // again.
    set_file_fault_hook_for_tests(nullptr);
    EXPECT_FALSE(state);
    EXPECT_NE(err.find("Reset failed, it will be retried on the next start: Could not delete "), std::string::npos) << err;
    EXPECT_NE(err.find("tovrin.db-wal: "), std::string::npos);
    // Failures are collected rather than stopping at the first: the fonts error follows the WAL
    // error after "; ".
    EXPECT_NE(err.find("; Could not delete " + (home.local_dir() / "fonts").string()), std::string::npos) << err;
    // The marker outlives the failed wipe, and it is what makes the next start try again.
    EXPECT_TRUE(fs::exists(home.data_dir() / "pending_wipe.json"));
    EXPECT_FALSE(fs::exists(home.data_dir() / "tovrin.db"));  // the other targets went all the same
    // The next start retries and succeeds.
    testing::internal::CaptureStderr();
    // The same folders are used again without the fault, so the two leftover targets can now be
    // deleted.
    EXPECT_TRUE(setup_app(&rep));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "All data was reset.\n");
}

