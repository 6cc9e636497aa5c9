// The daily automatic backup and the commands of the backup screen.
#include <gtest/gtest.h>

#include <cstdlib>

#include "commands/command_layer.hpp"
#include "backup_fixture.hpp"
#include "backup/auto_backup.hpp"
#include "backup/backup_writer.hpp"

namespace tovrin::test {
namespace {

// The error_code overload makes a missing folder read as an empty list instead of throwing.
// Sorting is needed because directory order is unspecified.
std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(folder, ec)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// Builds noon in local time, far enough from midnight that a daylight-saving shift cannot change
// the date. tm_isdst = -1 lets mktime work out whether summer time applies.
SystemTime day(int y, int m, int d) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

class AutoBackup : public ::testing::Test {
protected:
    DataFolders f;
    fs::path folder() const { return backup::auto_backup_dir(f.dirs.data_dir); }
    // Runs one backup round in the calling thread with a chosen time. Both the success and the
    // failure message go to stderr, so an empty string means that the round had nothing to report.
    std::string run_once(SystemTime t) {
        ::testing::internal::CaptureStderr();
        backup::run_auto_backup_once(f.dirs, t);
        return ::testing::internal::GetCapturedStderr();
    }
    // Changes the settings row directly through a connection of its own. The table and the row
    // with id 1 must exist, so make_database has to run first.
    void set_switch(int v) {
        auto c = db::Connection::open(f.db_file(), db::kReadWriteCreateFlags);
        c.execute("UPDATE app_settings SET auto_backup = ?1 WHERE id = 1", v);
    }
};

TEST_F(AutoBackup, WritesTheDayOnceAndOnlyWhenSwitchedOn) {
    f.make_database();
    f.add_data_files();
    set_switch(0);
    EXPECT_EQ(run_once(day(2026, 3, 1)), "");
    EXPECT_TRUE(names_in(folder()).empty());

    set_switch(1);
    // Imitates what a backup cut off halfway leaves: a partial zip and a temporary database copy.
    // The round must clear both as well as write the day's file.
    put_file(folder() / "b.zip.0123.part", "left over");
    put_file(folder() / "b.zip.0123.db.tmp", "left over");
    std::string out = run_once(day(2026, 3, 1));
    EXPECT_EQ(out, "Automatic backup written to " + (folder() / "tovrin-auto-20260301.zip").string() + "\n");
    EXPECT_EQ(names_in(folder()), (std::vector<std::string>{"tovrin-auto-20260301.zip"}));
    // Lets the external unzip tool test the archive, so the check does not rely on the program's
    // own zip code.
    EXPECT_EQ(run("unzip -tq " + (folder() / "tovrin-auto-20260301.zip").string() + " >/dev/null"), 0);

    // The day's file exists: nothing written, nothing said, leftovers still cleaned.
    put_file(folder() / "x.part", "left over");
    EXPECT_EQ(run_once(day(2026, 3, 1)), "");
    EXPECT_EQ(names_in(folder()), (std::vector<std::string>{"tovrin-auto-20260301.zip"}));
}

TEST_F(AutoBackup, KeepsTheFourteenNewestByTheDateInTheName) {
    f.make_database();
    fs::create_directories(folder());
    for (int d = 1; d <= 15; ++d) put_file(folder() / fmt::format("tovrin-auto-202601{:02}.zip", d), "old");
    put_file(folder() / "tovrin-auto-latest.zip", "not counted");
    put_file(folder() / "tovrin-auto-20260101.zip.copy", "not counted");
    // The oldest by name is the newest by time.
    fs::last_write_time(folder() / "tovrin-auto-20260101.zip", fs::file_time_type::clock::now());
    // 17 files are present, but the two whose names do not match the dated pattern exactly are
    // left out of the list, and so out of the pruning.
    EXPECT_EQ(backup::list_auto_backups(folder()).size(), 15u);
    std::string out = run_once(day(2026, 2, 1));
    EXPECT_TRUE(out.starts_with("Automatic backup written to ")) << out;
    auto names = names_in(folder());
    // The 15 old files and the new one make 16 dated backups. Keeping 14 removes 20260101 and
    // 20260102, and with the two uncounted files 14 + 2 = 16 names remain.
    EXPECT_EQ(names.size(), 16u);
    EXPECT_EQ(std::count(names.begin(), names.end(), "tovrin-auto-20260101.zip"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "tovrin-auto-20260102.zip"), 0);
    EXPECT_EQ(std::count(names.begin(), names.end(), "tovrin-auto-20260103.zip"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "tovrin-auto-latest.zip"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "tovrin-auto-20260101.zip.copy"), 1);
}

TEST_F(AutoBackup, MissingDatabaseCountsAsOnAndFailsWithoutCreatingOne) {
    // No database was made here. A switch read as off would stay silent, so the failure message
    // proves that a missing database counts as on, and the check below that the open does not
    // create one.
    std::string out = run_once(day(2026, 3, 2));
    EXPECT_TRUE(out.starts_with("Automatic backup failed: Could not open the database: ")) << out;
    EXPECT_FALSE(fs::exists(f.db_file()));
    EXPECT_TRUE(names_in(folder()).empty());
}

TEST(AutoBackupThread, NotStartedInSelfTestMode) {
    DataFolders f;
    ::setenv("TOVRIN_SELFTEST_OUT", "", 1);
    backup::start_auto_backup(f.dirs);  // would otherwise name a thread "auto-backup"
    ::unsetenv("TOVRIN_SELFTEST_OUT");
    bool found = false;
    // On Linux each thread of the process has a folder here, and its "comm" file holds the
    // thread's name followed by a newline, hence the prefix test.
    for (auto& e : fs::directory_iterator("/proc/self/task")) {
        if (get_file(e.path() / "comm").starts_with("auto-backup")) found = true;
    }
    EXPECT_FALSE(found);
}

TEST(AutoBackupThread, StartUpRemovesWhatAnInterruptedAutomaticBackupLeft) {
    DataFolders f;
    const fs::path folder = backup::auto_backup_dir(f.dirs.data_dir);
    put_file(folder / "tovrin-auto-20260301.zip.0123456789ab4def8123456789abcdef.part", "cut off");
    put_file(folder / "tovrin-auto-20260301.zip.0123456789ab4def8123456789abcdef.db.tmp", "cut off");
    put_file(folder / "tovrin-auto-20260228.zip", "kept");
    for (const auto& e : fs::directory_iterator(folder)) {
        // Gives all three files the same age of five minutes, as if an earlier process had left
        // them. The finished zip is just as old and stays, so age alone is no reason for removal.
        fs::last_write_time(e.path(), fs::file_time_type::clock::now() - std::chrono::minutes(5));
    }
    ::setenv("TOVRIN_SELFTEST_OUT", "", 1);  // no thread: only what start-up itself does
    backup::start_auto_backup(f.dirs);
    ::unsetenv("TOVRIN_SELFTEST_OUT");
    EXPECT_EQ(names_in(folder), (std::vector<std::string>{"tovrin-auto-20260228.zip"}));
}

class BackupCommands : public ::testing::Test {
protected:
    DataFolders f;
    Dispatcher d{nullptr, 1, 1};
    // The order matters: the database must exist before it is opened, and the dispatcher needs its
    // state before a test calls a command.
    void SetUp() override {
        f.make_database();
        f.add_data_files();
        auto conn = db::open_database(f.db_file(), f.dirs.data_dir / "backups");
        d.set_state(std::make_shared<AppState>(f.dirs, std::move(conn)));
    }
    // EXPECT_NE records an error reply but does not stop the test, so a null Json is returned then
    // instead of parsing the error text as JSON.
    Json ok(const std::string& name, Json args = Json::object()) {
        auto r = d.call(name, std::move(args));
        EXPECT_NE(r.kind, CommandReply::Kind::Error) << name << ": " << r.text;
        return r.kind == CommandReply::Kind::Error ? Json() : Json::parse(r.text);
    }
};

TEST_F(BackupCommands, StatusSwitchBackupStageAndCancel) {
    Json s = ok("get_backup_status");
    // The literal part is 30 characters long and the first 10 of the folder path make 40. This
    // pins the first two keys, their order and the default of true without spelling out the whole
    // temporary path.
    EXPECT_EQ(s.dump().substr(0, 40), R"({"autoBackup":true,"autoDir":")" + std::string(s["autoDir"].get<std::string>().substr(0, 10)));
    EXPECT_EQ(s["lastAutoBackup"], nullptr);
    EXPECT_EQ(s["autoBackupCount"], 0);
    EXPECT_EQ(s["pendingRestore"], nullptr);
    EXPECT_EQ(s["lastRestore"], nullptr);
    EXPECT_TRUE(fs::is_directory(s["autoDir"].get<std::string>()));

    EXPECT_EQ(ok("set_auto_backup", {{"enabled", false}}), false);
    EXPECT_EQ(ok("get_backup_status")["autoBackup"], false);
    EXPECT_EQ(ok("set_auto_backup", {{"enabled", true}}), true);

    const fs::path dest = f.tmp.path() / "out" / "manual.zip";
    Json b = ok("create_backup", {{"dest", dest.string()}});
    std::vector<std::string> keys;
    for (auto& [k, v] : b.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"path", "createdAt", "schemaVersion", "fileCount", "totalBytes"}));
    EXPECT_EQ(b["fileCount"], 6);
    EXPECT_EQ(d.call("create_backup", {{"dest", "relative.zip"}}).text, "The backup path must be absolute");

    // Restoring only stages the backup at this point: the reply is the same object that the status
    // then shows as pendingRestore, until it is cancelled.
    Json p = ok("restore_backup", {{"path", dest.string()}});
    EXPECT_EQ(p["backupName"], "manual.zip");
    EXPECT_EQ(p["backupCreatedAt"], b["createdAt"]);
    EXPECT_EQ(ok("get_backup_status")["pendingRestore"], p);
    EXPECT_EQ(ok("cancel_pending_restore"), nullptr);
    EXPECT_EQ(ok("get_backup_status")["pendingRestore"], nullptr);

    // Three automatic backups: the count, and the time of the one with the greatest date.
    const fs::path auto_dir = s["autoDir"].get<std::string>();
    for (const char* n : {"tovrin-auto-20260103.zip", "tovrin-auto-20260101.zip", "tovrin-auto-20260102.zip"}) {
        put_file(auto_dir / n, "zip");
    }
    put_file(auto_dir / "tovrin-auto-x.zip", "not counted");
    // The file with the smallest date gets the latest modification time. Choosing by file time
    // would pick it, while the status must report the time of 20260103.
    fs::last_write_time(auto_dir / "tovrin-auto-20260101.zip", fs::file_time_type::clock::now() + std::chrono::hours(5));
    Json s2 = ok("get_backup_status");
    EXPECT_EQ(s2["autoBackupCount"], 3);
    ASSERT_TRUE(s2["lastAutoBackup"].is_string());
    struct stat st {};
    ::stat((auto_dir / "tovrin-auto-20260103.zip").c_str(), &st);
    // Rebuilds the file's time from stat's seconds and nanoseconds on the system clock, since
    // fs::last_write_time uses a clock of its own. The cast reduces it to the system clock's
    // resolution before formatting.
    auto t = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec)));
    EXPECT_EQ(s2["lastAutoBackup"], local_rfc3339(t));

    // A marker with a key missing reads as nothing pending.
    put_file(f.dirs.data_dir / "pending_restore.json", R"({"backupName":"x"})");
    EXPECT_EQ(ok("get_backup_status")["pendingRestore"], nullptr);
}

}  // namespace
}  // namespace tovrin::test
