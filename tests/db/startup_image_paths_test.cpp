// The start-up sequence rewrites stored image paths right after opening the database, and a
// failure there ends the start with its own message.
#include <gtest/gtest.h>

#include "app/startup.hpp"
#include "db/open_database.hpp"
#include "support/temp_home.hpp"

namespace tovrin {
namespace {

namespace fs = std::filesystem;

// Points the home and XDG variables at a temporary folder for the length of one test. It has to
// exist before prepare and setup_app run, so that both work on the same data directory.
class ScopedHome {
public:
    ScopedHome() {
        setenv("HOME", dir.path().c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir.path() / "config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir.path() / "data").c_str(), 1);
        unsetenv("TOVRIN_SELFTEST_OUT");
    }
    // The destructor body runs before dir is destroyed, so the environment is switched away while
    // the folder still exists.
    ~ScopedHome() { test::isolate_home(); }
    fs::path data_dir() const { return dir.path() / "config" / kAppIdentifier; }
    test::TempDir dir;
};

class CapturingReporter : public StartupReporter {
public:
    // Title and text are joined with a bar so that one comparison covers both, and the size of
    // shown tells how often a message was raised.
    void show_fatal(const std::string& title, const std::string& text) override { shown.push_back(title + "|" + text); }
    std::vector<std::string> shown;
};

// Builds the database as an earlier run would leave it, with an absolute logo path. The connection
// closes on return, before setup_app opens the file.
void prepare(const fs::path& data, const std::string& extra_sql = "") {
    fs::create_directories(data);
    db::Connection c = db::open_database(data / "tovrin.db", data / "backups");
    c.execute("UPDATE app_settings SET logo_path = ?1 WHERE id = 1", (data / "assets" / "logo.png").string());
    // The extra SQL runs last; a trigger that refuses logo updates would otherwise stop the update
    // above.
    if (!extra_sql.empty()) c.exec_batch(extra_sql);
}

TEST(StartupImagePaths, AbsoluteLogoPathBecomesPortable) {
    ScopedHome home;
    prepare(home.data_dir());
    CapturingReporter rep;
    auto state = setup_app(&rep);
    ASSERT_TRUE(state);
    auto logo = state->db.with([](db::Connection& c) {
        return c.query_row("SELECT logo_path FROM app_settings WHERE id = 1", [](const db::Row& r) { return r.text(0); });
    });
    EXPECT_EQ(logo, "assets/logo.png");
}

TEST(StartupImagePaths, FailureIsFatal) {
    ScopedHome home;
    prepare(home.data_dir(), "CREATE TRIGGER refuse BEFORE UPDATE OF logo_path ON app_settings "
                             "BEGIN SELECT RAISE(ABORT, 'read-only settings'); END;");
    CapturingReporter rep;
    // The same failure is reported twice: as one line on stderr, and through the reporter with the
    // data directory added. The text given to RAISE becomes the database error message.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(setup_app(&rep));
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Tovrin could not start: Could not update stored image paths: read-only settings\n"),
              std::string::npos)
        << err;
    ASSERT_EQ(rep.shown.size(), 1u);
    EXPECT_EQ(rep.shown[0], "Tovrin could not start|Could not update stored image paths: read-only settings\n\nData directory:\n" +
                                home.data_dir().string());
}

}  // namespace
}  // namespace tovrin
