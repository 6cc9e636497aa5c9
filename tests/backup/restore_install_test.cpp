// Installing a staged restore at the start: round trip, roll-back after a failed step, and a
// process killed after every single step of the swap: the data is then wholly old or wholly new.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

#include "backup_fixture.hpp"
#include "backup/backup_writer.hpp"
#include "backup/install_move.hpp"
#include "backup/restore_install.hpp"
#include "backup/restore_staging.hpp"
#include "util/app_error.hpp"
#include "util/file_ops.hpp"

namespace tovrin::test {
namespace {

using backup::RestoreOutcome;

// The content a backup holds, as the live data will look once it is installed.
std::map<std::string, std::string> content_of(const fs::path& zip, const fs::path& scratch) {
    // Cleared first, because a file left from earlier would be taken for content of the archive.
    fs::remove_all(scratch);
    EXPECT_EQ(run("unzip -q " + zip.string() + " -d " + scratch.string()), 0);
    std::map<std::string, std::string> out;
    for (auto& [k, v] : tree(scratch)) {
        // The manifest describes the backup and is not installed as data; folder keys are dropped
        // because the map is about files.
        if (k == "manifest.json" || k.ends_with("/")) continue;
        out[k] = v;
    }
    fs::remove_all(scratch);
    return out;
}

// Takes the map by value and edits that copy. It is needed when live(), which also records
// folders, is compared with new_data, which does not.
std::map<std::string, std::string> files_only(std::map<std::string, std::string> m) {
    std::erase_if(m, [](const auto& kv) { return kv.first.ends_with("/"); });
    return m;
}

struct Restore {
    DataFolders f;
    fs::path zip;
    std::map<std::string, std::string> new_data;

    // A backup of "new" data; the live data is then changed into "old" data and the backup staged.
    explicit Restore(bool stage = true) {
        f.make_database("from the backup");
        // "-new" and "-old" have the same length, so the files common to both states differ in
        // content but not in size, and a comparison by size alone would miss a mix-up.
        f.add_data_files("-new");
        zip = f.tmp.path() / "in" / "b.zip";
        backup::write_backup_archive(f.dirs, zip, now());
        new_data = content_of(zip, f.tmp.path() / "scratch");
        // Both folders are wiped so that nothing of the new data survives into the old state. The
        // zip lies in "in", outside both, and is kept.
        fs::remove_all(f.dirs.data_dir);
        fs::remove_all(f.dirs.local_data_dir);
        fs::create_directories(f.dirs.data_dir);
        fs::create_directories(f.dirs.local_data_dir);
        make_old(stage);
    }
    // The same backup, staged over fresh old data.
    Restore(const fs::path& backup_zip, std::map<std::string, std::string> content)
        : zip(backup_zip), new_data(std::move(content)) {
        make_old(true);
    }

    void make_old(bool stage) {
        f.make_database("the old data");
        f.add_data_files("-old");
        // This file is not in the backup, so a restore that merged folders instead of replacing
        // them would leave it behind.
        put_file(f.dirs.local_data_dir / "archive" / "only-old.pdf", "old only");
        // Written after the database is made, because SQLite looks for a "-journal" beside a
        // database it opens.
        put_file(f.dirs.data_dir / "tovrin.db-journal", "stale journal");
        if (stage) backup::stage_restore(zip, f.dirs, now());
    }
};

backup::LastRestore last_restore(const DataDirs& d) {
    return backup::parse_last_restore(get_file(d.data_dir / "last_restore.json"));
}

TEST(RestoreInstall, RoundTripIsByteIdenticalAndTheOldDataIsKept) {
    Restore r;
    // Taken after staging, which is harmless because live() does not look into the staging
    // folders.
    const auto old_live = r.f.live();
    auto out = backup::apply_pending_restore(r.f.dirs, now());
    // An ASSERT, because text has two meanings: after Restored it is the path of the safety
    // folder, used as such below, and after Failed it is the error message.
    ASSERT_EQ(out.kind, RestoreOutcome::Kind::Restored) << out.text;
    EXPECT_EQ(files_only(r.f.live()), r.new_data);
    EXPECT_EQ(r.f.vendor_name(), "from the backup");
    // The previous data, the stale "-journal" included, lies in the safety folder.
    const fs::path safety = out.text;
    EXPECT_EQ(safety.parent_path(), r.f.dirs.data_dir / "backups");
    EXPECT_TRUE(safety.filename().string().starts_with("pre-restore-"));
    EXPECT_EQ(get_file(safety / "tovrin.db-journal"), "stale journal");
    EXPECT_EQ(get_file(safety / "tovrin.db"), old_live.at("tovrin.db"));
    EXPECT_EQ(get_file(safety / "archive" / "only-old.pdf"), "old only");
    // A journal of the old database must not stay beside the new one, since SQLite could try to
    // roll it back into a file it does not belong to.
    EXPECT_FALSE(fs::exists(r.f.dirs.data_dir / "tovrin.db-journal"));
    // Marker, staging and journal are gone; the outcome is recorded.
    EXPECT_FALSE(fs::exists(r.f.dirs.data_dir / "pending_restore.json"));
    EXPECT_FALSE(fs::exists(r.f.dirs.data_dir / "pending-restore"));
    EXPECT_FALSE(fs::exists(r.f.dirs.local_data_dir / "pending-restore"));
    EXPECT_FALSE(fs::exists(r.f.dirs.data_dir / "restore_journal.json"));
    auto lr = last_restore(r.f.dirs);
    EXPECT_TRUE(lr.ok);
    EXPECT_EQ(lr.message, "Restored");
    EXPECT_EQ(lr.backup_name, "b.zip");
    EXPECT_EQ(lr.safety_dir, out.text);
    // Nothing more to do at the next start.
    EXPECT_EQ(backup::apply_pending_restore(r.f.dirs, now()).kind, RestoreOutcome::Kind::None);
}

TEST(RestoreInstall, NothingStagedDamagedMarkerAndChangedFiles) {
    Restore r(false);
    // A staging folder without a marker is not a pending restore: the call answers None and leaves
    // the folder where it is.
    fs::create_directories(r.f.dirs.data_dir / "pending-restore" / "assets");
    EXPECT_EQ(backup::apply_pending_restore(r.f.dirs, now()).kind, RestoreOutcome::Kind::None);
    EXPECT_TRUE(fs::exists(r.f.dirs.data_dir / "pending-restore" / "assets"));

    const auto old_live = r.f.live();
    // A marker that cannot be read is used up: the restore is reported as failed, and marker and
    // staging are removed, so the next start does not meet the same error again.
    put_file(r.f.dirs.data_dir / "pending_restore.json", "not json");
    auto out = backup::apply_pending_restore(r.f.dirs, now());
    EXPECT_EQ(out.kind, RestoreOutcome::Kind::Failed);
    EXPECT_EQ(out.text, "The pending restore marker is damaged; the restore was skipped.");
    auto lr = last_restore(r.f.dirs);
    EXPECT_FALSE(lr.ok);
    // The name would have come from the marker, so it stays empty, and there is no safety folder
    // because nothing was moved.
    EXPECT_EQ(lr.backup_name, "");
    EXPECT_FALSE(lr.safety_dir);
    EXPECT_FALSE(fs::exists(r.f.dirs.data_dir / "pending_restore.json"));
    EXPECT_FALSE(fs::exists(r.f.dirs.data_dir / "pending-restore"));

    backup::stage_restore(r.zip, r.f.dirs, now());
    // Changes a staged file after staging. The install has to check the staged files before it
    // moves live data, which is why old_live still matches afterwards.
    put_file(r.f.dirs.local_data_dir / "pending-restore" / "archive" / "aa.pdf", "short");
    out = backup::apply_pending_restore(r.f.dirs, now());
    EXPECT_EQ(out.text, "The staged file \"archive/aa.pdf\" is missing or changed; the restore was skipped.");
    EXPECT_EQ(r.f.live(), old_live);
}

TEST(RestoreInstall, AFailedStepIsRolledBack) {
    Restore r;
    const auto old_live = r.f.live();
    const fs::path staged_archive = r.f.dirs.local_data_dir / "pending-restore" / "archive";
    set_file_fault_hook_for_tests([&](std::string_view step, const fs::path& p) {
        // Both steps have to fail, because a move that cannot rename may fall back to copying and
        // would then succeed after all.
        if ((step == "rename" || step == "copy") && p.string().starts_with(staged_archive.string())) {
            return std::make_error_code(std::errc::io_error);
        }
        return std::error_code();
    });
    auto out = backup::apply_pending_restore(r.f.dirs, now());
    set_file_fault_hook_for_tests(nullptr);
    EXPECT_EQ(out.kind, RestoreOutcome::Kind::Failed);
    EXPECT_TRUE(out.text.starts_with("The restore failed and was rolled back: Could not install " +
                                     (r.f.dirs.local_data_dir / "archive").string() + ": "))
        << out.text;
    // That phrase belongs to the case where the roll-back itself is incomplete, which the next
    // test provokes.
    EXPECT_EQ(out.text.find("Some files"), std::string::npos);
    // Compares folders as well as files, so the roll-back must restore the whole layout, the stale
    // journal included.
    EXPECT_EQ(r.f.live(), old_live);
    auto lr = last_restore(r.f.dirs);
    EXPECT_FALSE(lr.ok);
    // Even a restore that was rolled back records its safety folder.
    ASSERT_TRUE(lr.safety_dir);
    EXPECT_FALSE(fs::exists(r.f.dirs.data_dir / "restore_journal.json"));
    EXPECT_FALSE(fs::exists(r.f.dirs.data_dir / "pending_restore.json"));
}

TEST(RestoreInstall, AnItemThatCannotBePutBackIsNamed) {
    Restore r;
    const fs::path live_assets = r.f.dirs.data_dir / "assets";
    const fs::path staged_archive = r.f.dirs.local_data_dir / "pending-restore" / "archive";
    std::string safety_assets;
    set_file_fault_hook_for_tests([&](std::string_view step, const fs::path& p) {
        if ((step == "rename" || step == "copy") && p.string().starts_with(staged_archive.string())) {
            return std::make_error_code(std::errc::io_error);
        }
        // Moving "assets" back out of the safety folder fails.
        if ((step == "rename" || step == "copy") && p.string().find("pre-restore-") != std::string::npos &&
            p.string().find("/assets") != std::string::npos) {
            return std::make_error_code(std::errc::io_error);
        }
        return std::error_code();
    });
    auto out = backup::apply_pending_restore(r.f.dirs, now());
    set_file_fault_hook_for_tests(nullptr);
    auto lr = last_restore(r.f.dirs);
    ASSERT_TRUE(lr.safety_dir);
    // The message has to end with the folder's path, since that is where the user will find what
    // could not be put back.
    EXPECT_TRUE(out.text.ends_with(". Some files could not be put back; your previous data is in " + *lr.safety_dir))
        << out.text;
    EXPECT_TRUE(fs::exists(fs::path(*lr.safety_dir) / "assets" / "logo.png"));
}

TEST(RestoreInstall, SafetyFolderOfTheSameSecondGetsASuffixAndEmptyInstallCreatesFolders) {
    TempDir t;
    auto start = now();
    // The same start time is passed twice. The function proposes a free name without creating it,
    // so the folder is made by hand here to force the "-2".
    const fs::path first = backup::restore_safety_dir(t.path(), start);
    fs::create_directories(first);
    EXPECT_EQ(backup::restore_safety_dir(t.path(), start).string(), first.string() + "-2");

    // A backup without fonts, installed where there was no data at all.
    DataFolders f;
    f.make_database();
    put_file(f.dirs.data_dir / "assets" / "a.png", "a");
    const fs::path zip = f.tmp.path() / "b.zip";
    backup::write_backup_archive(f.dirs, zip, now());
    // Removes the database and the assets; the local folder never held an archive or fonts, so the
    // install finds no previous data.
    fs::remove_all(f.dirs.data_dir);
    fs::create_directories(f.dirs.data_dir);
    backup::stage_restore(zip, f.dirs, now());
    auto out = backup::apply_pending_restore(f.dirs, now());
    ASSERT_EQ(out.kind, RestoreOutcome::Kind::Restored) << out.text;
    // The outcome still names a safety folder, but it exists on disk just when something was moved
    // into it.
    EXPECT_FALSE(fs::exists(out.text));  // nothing was moved aside
    // The archive holds no fonts, yet the folder is created empty.
    EXPECT_TRUE(fs::is_directory(f.dirs.local_data_dir / "fonts"));
    EXPECT_TRUE(fs::is_empty(f.dirs.local_data_dir / "fonts"));
}

TEST(InstallMove, AcrossVolumesBetweenDevShmAndTmp) {
    if (!fs::is_directory("/dev/shm")) GTEST_SKIP() << "no /dev/shm";
    TempDir tmp;
    // The process id keeps test runs going on at the same time apart; remove_all clears what an
    // earlier process with the same id may have left.
    const fs::path shm = fs::path("/dev/shm") / ("tovrin-move-" + std::to_string(::getpid()));
    fs::remove_all(shm);
    put_file(shm / "tree" / "a.txt", "a");
    put_file(shm / "tree" / "sub" / "b.bin", std::string(300000, 'b'));
    fs::create_symlink("/etc/hostname", shm / "tree" / "link");
    const auto before = tree(shm / "tree");
    // A false result means success. The target's parent "moved" does not exist yet, so the move
    // has to create it.
    ASSERT_FALSE(backup::install_move(shm / "tree", tmp.path() / "moved" / "tree"));
    EXPECT_FALSE(fs::exists(shm / "tree"));
    auto after = tree(tmp.path() / "moved" / "tree");
    auto expected = before;
    expected.erase("link");  // links are never copied
    // Names and sizes alone go into the failure message; printing the maps would dump 300,000
    // bytes of file content.
    std::string keys;
    for (auto& [k, v] : after) keys += k + "(" + std::to_string(v.size()) + ") ";
    keys += " vs ";
    for (auto& [k, v] : expected) keys += k + "(" + std::to_string(v.size()) + ") ";
    EXPECT_TRUE(after == expected) << keys;
    // Neither the working copy beside the target nor the set-aside source may remain after a
    // completed move.
    EXPECT_FALSE(fs::exists(tmp.path() / "moved" / "tree.restore-copy"));
    EXPECT_FALSE(fs::exists(shm / "tree.restore-trash"));
    // And back, a single file.
    ASSERT_FALSE(backup::install_move(tmp.path() / "moved" / "tree" / "a.txt", shm / "a.txt"));
    EXPECT_EQ(get_file(shm / "a.txt"), "a");
    EXPECT_FALSE(fs::exists(tmp.path() / "moved" / "tree" / "a.txt"));
    // This folder lies outside the TempDir, so it has to be removed by hand.
    fs::remove_all(shm);
}

// Runs the install in a child that dies just before its k-th file step (after k-1 steps).
// Answers true when the child was killed, false when it finished.
bool install_killed_at(const DataDirs& dirs, int k, bool force_copies) {
    pid_t pid = ::fork();
    if (pid == 0) {
        // The hook's captures are copies and read-only inside it; the shared pointer lets it count
        // across calls, even if the hook itself is copied.
        auto count = std::make_shared<int>(0);
        set_file_fault_hook_for_tests([=](std::string_view step, const fs::path& p) {
            // Counts before comparing, so k = 1 dies before the first step. _exit runs no
            // destructors, so nothing is tidied up, as in a real kill, and the child does not
            // delete the temporary folder it shares with the parent.
            if (++*count == k) ::_exit(77);
            // Every move falls back to copying, as across volumes.
            if (force_copies && step == "rename" && !p.string().ends_with(".tmp") &&
                !p.string().ends_with(".restore-copy")) {
                return std::make_error_code(std::errc::cross_device_link);
            }
            return std::error_code();
        });
        // Reached to its end only if the install takes fewer than k steps; the child then exits
        // with 0 instead of 77.
        backup::apply_pending_restore(dirs, now());
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal, such as a crash, has no exit code and is reported here instead of
    // passing for a planned kill.
    EXPECT_TRUE(WIFEXITED(status));
    return WEXITSTATUS(status) == 77;
}

void kill_at_every_step(bool force_copies) {
    int killed = 0;
    // The archive is written once and shared by all rounds. proto stays alive for the whole loop
    // because its temporary folder holds the zip.
    const Restore proto(false);
    // The 400 is just a ceiling. The loop normally ends when a child finishes before reaching its
    // k-th step, which means that every step has had its turn.
    for (int k = 1; k < 400; ++k) {
        SCOPED_TRACE("killed before step " + std::to_string(k));
        // Each round needs fresh old data, because the round before left its folders restored or
        // rolled back.
        Restore r(proto.zip, proto.new_data);
        // Recorded before the fork, as the child changes the same folders on disk.
        const auto old_live = files_only(r.f.live());
        auto new_live = r.new_data;
        if (!install_killed_at(r.f.dirs, k, force_copies)) break;
        ++killed;
        // The next start finishes the job: wholly old or wholly new.
        auto out = backup::apply_pending_restore(r.f.dirs, now());
        auto live = files_only(r.f.live());
        bool is_old = live == old_live;
        bool is_new = live == new_live;
        EXPECT_TRUE(is_old || is_new) << out.text;
        // The reported outcome has to agree with the data found: new data must not be called a
        // failure, nor old data a success.
        EXPECT_EQ(out.kind, is_new ? RestoreOutcome::Kind::Restored : RestoreOutcome::Kind::Failed) << out.text;
        auto lr = last_restore(r.f.dirs);
        EXPECT_EQ(lr.ok, is_new);
        EXPECT_TRUE(lr.safety_dir) << "no safety folder named: " << lr.message;
        EXPECT_FALSE(fs::exists(r.f.dirs.data_dir / "restore_journal.json"));
        EXPECT_FALSE(fs::exists(r.f.dirs.data_dir / "pending_restore.json"));
        for (const char* leftover : {"tovrin.db.restore-copy", "assets.restore-copy", "assets.restore-trash"}) {
            EXPECT_FALSE(fs::exists(r.f.dirs.data_dir / leftover)) << leftover;
        }
        EXPECT_FALSE(fs::exists(r.f.dirs.local_data_dir / "archive.restore-trash"));
        // Stops at the first failing step, so that the trace names it and later rounds do not bury
        // it.
        if (::testing::Test::HasFailure()) break;
    }
    // Guards against an empty pass: if the hook were never called, the first child would finish,
    // the loop would end at once and none of the checks would have run.
    EXPECT_GT(killed, 10);
}

// Here the hook returns no errors, so moves within the temporary folder can use plain renames.
TEST(RestoreInstallCrash, KilledAfterEveryStepLeavesWhollyOldOrWhollyNewData) { kill_at_every_step(false); }

// With renames refused, each move becomes a copy followed by a removal, which adds steps, and so
// places to die, that the plain run does not have.
TEST(RestoreInstallCrash, KilledAfterEveryStepOfCopyingMoves) { kill_at_every_step(true); }

}  // namespace
}  // namespace tovrin::test
