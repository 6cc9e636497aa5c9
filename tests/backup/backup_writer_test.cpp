// Writing a backup: destination rules, the live database, regular files only, names a restore
// would refuse, and no temporary file left behind.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <thread>

#include "backup_fixture.hpp"
#include "backup/backup_writer.hpp"
#include "util/app_error.hpp"
#include "util/file_ops.hpp"

namespace tovrin::test {
namespace {

// GoogleTest builds a new fixture for each test, so every test starts with its own folders and no
// database.
class BackupWriter : public ::testing::Test {
protected:
    DataFolders f;
    // Returns "" for success and the message for an AppError. Any other exception escapes and
    // fails the test.
    std::string error_for(const fs::path& dest) {
        try {
            backup::write_backup_archive(f.dirs, dest, now());
        } catch (const AppError& e) {
            return e.what();
        }
        return "";
    }
    // Sorted because directory_iterator promises no order; the tests compare the whole list, which
    // also exposes unexpected leftovers.
    std::vector<std::string> names_in(const fs::path& folder) {
        std::vector<std::string> out;
        for (auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(BackupWriter, DestinationRules) {
    f.make_database();
    fs::create_directories(f.dirs.local_data_dir / "fonts" / "sub");
    EXPECT_EQ(error_for("relative/b.zip"), "The backup path must be absolute");
    // The refusal has to come before any folder is created for the destination.
    EXPECT_FALSE(fs::exists("relative"));
    EXPECT_EQ(error_for(f.dirs.local_data_dir / "fonts" / "b.zip"), "Choose a folder outside the fonts folder for the backup");
    EXPECT_EQ(error_for(f.dirs.local_data_dir / "fonts" / "sub" / "b.zip"),
              "Choose a folder outside the fonts folder for the backup");
    // Neither "new" nor "deeper" exists, so the check has to place a path whose last folders are
    // still missing.
    EXPECT_EQ(error_for(f.dirs.data_dir / "assets" / "new" / "deeper" / "b.zip"),
              "Choose a folder outside the assets folder for the backup");
    // The same folder spelled with "..": comparing the plain path text by prefix is not enough in
    // general, the path has to be resolved.
    EXPECT_EQ(error_for(f.dirs.data_dir / "assets" / ".." / "assets" / "b.zip"),
              "Choose a folder outside the assets folder for the backup");
    EXPECT_EQ(error_for(f.dirs.local_data_dir / "archive" / "b.zip"),
              "Choose a folder outside the archive folder for the backup");
    // The application's own files are never replaced.
    for (const char* own : {"tovrin.db", "tovrin.db-wal", "tovrin.db-journal", "pending_wipe.json",
                            "pending_restore.json", "last_restore.json", "instance.lock", "instance.sock"}) {
        // The test itself creates no pending_wipe.json or last_restore.json, so these names are
        // refused whether or not such a file is there yet.
        std::string e = error_for(f.dirs.data_dir / own);
        EXPECT_NE(e.find("which Tovrin itself uses"), std::string::npos) << own << ": " << e;
    }
    // Nor the single-instance guard's files of the local data folder.
    for (const char* own : {"instance.lock", "instance.sock"}) {
        std::string e = error_for(f.dirs.local_data_dir / own);
        EXPECT_NE(e.find("which Tovrin itself uses"), std::string::npos) << own << ": " << e;
    }
    // Nor through a link to one of them.
    fs::create_symlink(f.db_file(), f.tmp.path() / "link.zip");
    // The message names the link the user chose, not the database it points to.
    EXPECT_EQ(error_for(f.tmp.path() / "link.zip"),
              "The backup cannot replace " + (f.tmp.path() / "link.zip").string() +
                  ", which Tovrin itself uses; choose another file");
    const std::string db_before = get_file(f.db_file());
    EXPECT_EQ(get_file(f.db_file()), db_before);
    // Next to the database, in "backups", and in a folder that does not exist yet: accepted.
    EXPECT_EQ(error_for(f.dirs.data_dir / "beside.zip"), "");
    EXPECT_EQ(error_for(f.dirs.data_dir / "backups" / "b.zip"), "");
    // Folders "a" and "b" are created by the backup itself, and the apostrophe and space in the
    // name must come through unchanged.
    EXPECT_EQ(error_for(f.tmp.path() / "a" / "b" / "it's here.zip"), "");
    EXPECT_TRUE(fs::exists(f.tmp.path() / "a" / "b" / "it's here.zip"));
}

TEST_F(BackupWriter, MissingOrEmptyDatabaseIsRefusedNotCreated) {
    // A plain opening with create flags would leave a new database behind, so the next check makes
    // sure that the failed backup did not.
    EXPECT_NE(error_for(f.tmp.path() / "b.zip").find("Could not open the database: "), std::string::npos);
    EXPECT_FALSE(fs::exists(f.db_file()));
    { auto c = db::Connection::open(f.db_file(), db::kReadWriteCreateFlags); }
    EXPECT_EQ(error_for(f.tmp.path() / "b.zip"), "The database is empty; there is nothing to back up");
    {
        auto c = db::Connection::open(f.db_file(), db::kReadWriteCreateFlags);
        // One table makes the database non-empty, but nothing has set its version, which therefore
        // reads as 0 and leads to the next refusal.
        c.exec_batch("CREATE TABLE t (x)");
    }
    EXPECT_EQ(error_for(f.tmp.path() / "b.zip"), "The database has no valid version (0), so it cannot be backed up");
    EXPECT_FALSE(fs::exists(f.tmp.path() / "b.zip"));
    // After three failures just the two data folders remain: no archive and no temporary file.
    EXPECT_EQ(names_in(f.tmp.path()), (std::vector<std::string>{"data", "local"}));
}

TEST_F(BackupWriter, OnlyRegularFilesAreRead) {
    f.make_database();
    put_file(f.dirs.data_dir / "assets" / "a.png", "a");
    ASSERT_EQ(::mkfifo((f.dirs.data_dir / "assets" / "pipe").c_str(), 0644), 0);
    fs::create_symlink("/etc/hostname", f.dirs.data_dir / "assets" / "outside");
    auto r = backup::write_backup_archive(f.dirs, f.tmp.path() / "b.zip", now());  // would block on the FIFO
    // The two files are the database and a.png. The FIFO and the link are passed over without an
    // error, and what the link points to is not packed.
    EXPECT_EQ(r.file_count, 2u);
}

TEST_F(BackupWriter, NamesARestoreWouldRefuseFailTheBackup) {
    f.make_database();
    // Linux accepts a colon in a file name, but the entry rules do not. The backup fails as a
    // whole instead of silently leaving the file out.
    put_file(f.dirs.data_dir / "assets" / "bad:name.png", "x");
    std::string e = error_for(f.tmp.path() / "b.zip");
    EXPECT_EQ(e, "The file " + (f.dirs.data_dir / "assets" / "bad:name.png").string() +
                     " cannot be backed up: its name is not allowed in a backup "
                     "(absolute, backslash, colon or control character)");
    // Removed so that the next case can fail for its own name alone.
    fs::remove(f.dirs.data_dir / "assets" / "bad:name.png");
    put_file(f.dirs.data_dir / "assets" / "trailing.", "x");
    EXPECT_NE(error_for(f.tmp.path() / "b.zip").find("(path traversal or invalid component)"), std::string::npos);
    fs::remove(f.dirs.data_dir / "assets" / "trailing.");
    // Two names that are the same text once converted.
    put_file(f.dirs.data_dir / "assets" / "x\xff", "1");
    // The bytes 0xFF and 0xFE cannot occur in UTF-8, so the two names differ on disk yet become
    // equal as text, and the archive would hold two entries of one name.
    put_file(f.dirs.data_dir / "assets" / "x\xfe", "2");
    EXPECT_NE(error_for(f.tmp.path() / "b.zip").find("another file has the same name"), std::string::npos);
    EXPECT_EQ(names_in(f.tmp.path()), (std::vector<std::string>{"data", "local"}));
}

TEST_F(BackupWriter, FailureLeavesTheOldFileAndNoTemporaries) {
    f.make_database();
    f.add_data_files();
    const fs::path dest = f.tmp.path() / "out" / "b.zip";
    put_file(dest, "older backup");
    // The hook is asked before a file step and its error stands in for the real result. Failing
    // "rename" hits the moment the finished archive would take the place of the old one.
    set_file_fault_hook_for_tests([](std::string_view step, const fs::path&) {
        return step == "rename" ? std::make_error_code(std::errc::io_error) : std::error_code();
    });
    std::string e = error_for(dest);
    // The hook stays installed until it is cleared; left in place, it would also fail the second
    // backup below.
    set_file_fault_hook_for_tests(nullptr);
    EXPECT_TRUE(e.starts_with("Could not write " + dest.string() + ": ")) << e;
    EXPECT_EQ(get_file(dest), "older backup");
    // The single name shows that the temporary files beside the destination were removed on the
    // failure path too.
    EXPECT_EQ(names_in(dest.parent_path()), (std::vector<std::string>{"b.zip"}));
    // Success replaces it and leaves nothing beside it either.
    EXPECT_EQ(error_for(dest), "");
    EXPECT_NE(get_file(dest), "older backup");
    EXPECT_EQ(names_in(dest.parent_path()), (std::vector<std::string>{"b.zip"}));
}

TEST_F(BackupWriter, EmptyFoldersGiveTheDatabaseAlone) {
    f.make_database();
    fs::create_directories(f.dirs.data_dir / "assets" / "empty");
    auto r = backup::write_backup_archive(f.dirs, f.tmp.path() / "b.zip", now());
    // An empty folder adds no entry, so the count is the database alone.
    EXPECT_EQ(r.file_count, 1u);
    EXPECT_GT(r.total_bytes, 0u);
    EXPECT_EQ(r.schema_version, 12);
    // The nine characters are {"path":" and pin "path" as the first key, with no white space in
    // the JSON.
    EXPECT_EQ(backup::backup_result_to_json(r).dump().substr(0, 9), "{\"path\":\"");
}

TEST_F(BackupWriter, TwoBackupsToOneDestinationAtOnce) {
    f.make_database();
    f.add_data_files();
    const fs::path dest = f.tmp.path() / "same.zip";
    // Each thread writes its own string, and both are read after the joins, so the strings need no
    // lock.
    std::string e1, e2;
    std::thread a([&] { e1 = error_for(dest); });
    std::thread b([&] { e2 = error_for(dest); });
    a.join();
    b.join();
    EXPECT_EQ(e1, "");
    EXPECT_EQ(e2, "");
    // unzip -t checks the CRC of each entry, so an archive mixed from both writers would show.
    // Either backup may end up as the final file.
    EXPECT_EQ(run("unzip -tq " + dest.string() + " >/dev/null"), 0);
    EXPECT_EQ(names_in(f.tmp.path()), (std::vector<std::string>{"data", "local", "same.zip"}));
}

TEST_F(BackupWriter, TheNextBackupToAFolderRemovesOnlyOurOwnStaleLeftovers) {
    f.make_database();
    const fs::path folder = f.tmp.path() / "out";
    // The 13th digit is 4, the UUID version, and the 17th is 8, a valid variant. Changing that 4
    // to 1, as one of the kept names does, makes it a name that is not ours.
    const std::string uuid = "0123456789ab4def8123456789abcdef";
    // What a killed backup left: removed.
    put_file(folder / ("old.zip." + uuid + ".part"), "cut off");
    put_file(folder / ("old.zip." + uuid + ".db.tmp"), "cut off");
    // Names that only look like ours, and other programs' files: kept.
    const std::vector<std::string> kept = {
        "movie.mkv.part",
        "notes.db.tmp",
        "x.zip.part",
        "x.zip.0123456789ab4def8123456789abcde.part",    // 31 digits
        "x.zip.0123456789ab1def8123456789abcdef.part",   // not a version-4 UUID
        "x.zip.0123456789AB4DEF8123456789ABCDEF.db.tmp", // upper case
    };
    for (const auto& name : kept) put_file(folder / name, "not ours");
    // A backup still running holds its files: kept.
    const std::string busy = "busy.zip.fedcba9876544321a123456789abcdef.part";
    put_file(folder / busy, "in progress");
    // An flock belongs to the open file, not to the process, so a backup in this same process that
    // opens the file again still finds it locked.
    const int held = ::open((folder / busy).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // Everything so far was left alone long ago.
    for (const auto& e : fs::directory_iterator(folder)) {
        // Back-dating by five minutes leaves the lock as the one thing that protects the busy
        // file. The fresh file has to be created after this loop, or it would look abandoned as
        // well.
        fs::last_write_time(e.path(), fs::file_time_type::clock::now() - std::chrono::minutes(5));
    }
    // A backup that has only just created its file, and may not hold it yet: kept.
    const std::string fresh = "new.zip.0123456789ab4def8123456789abcdef.db.tmp";
    put_file(folder / fresh, "");

    // The new backup is called b.zip while the leftovers belong to old.zip: the clean-up goes by
    // folder and name pattern, not by destination.
    EXPECT_EQ(error_for(folder / "b.zip"), "");
    ::close(held);
    // The two old.zip leftovers are missing from this list on purpose; the exact comparison proves
    // both that they went and that nothing else did.
    std::vector<std::string> expected = kept;
    expected.push_back(busy);
    expected.push_back(fresh);
    expected.push_back("b.zip");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(folder), expected);
}

}  // namespace
}  // namespace tovrin::test
