/*
 * Exercises whole-file writes, recursive copies, moves and removals on real temporary folders,
 * then the wipe at start that a marker file asks for. Results are read back from the disk, so the
 * checks cover what is left behind as well as what is returned. Failures come from impossible
 * paths or from a hook that injects an error at a named step. That hook stays set until it is
 * cleared.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "backup/pending_wipe.hpp"
#include "support/temp_home.hpp"
#include "util/app_error.hpp"
#include "util/file_ops.hpp"

using namespace tovrin;
namespace fs = std::filesystem;

namespace {
// A file that cannot be opened reads as an empty string, so comparing with expected text also
// catches a missing file.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
}  // namespace

TEST(FileOps, AtomicWriteReplacesWholeAndCleansUp) {
    test::TempDir dir;
    write_file_atomically(dir / "a.json", std::string_view("first"));
    write_file_atomically(dir / "a.json", std::string_view("second"));
    EXPECT_EQ(slurp(dir / "a.json"), "second");
    EXPECT_FALSE(fs::exists(dir / "a.json.tmp"));
    try {
        write_file_atomically(dir / "missing" / "a.json", std::string_view("x"));
        FAIL();
    } catch (const AppError& e) {
        // rfind with start position 0 is a prefix test. The rest of the message is left open
        // because it depends on the system.
        EXPECT_EQ(std::string(e.what()).rfind("Could not write " + (dir / "missing" / "a.json").string() + ": ", 0), 0u);
    }
    EXPECT_THROW(write_file_atomically(fs::path("/"), std::string_view("x")), AppError);
    try {
        write_file_atomically(dir.path() / "", std::string_view("x"));
    } catch (const AppError& e) {
        EXPECT_STREQ(e.what(), "The path has no file name");
    }
}

TEST(FileOps, CopySkipsLinksAndMoveAcrossVolumesRemovesTheSource) {
    test::TempDir dir;
    fs::create_directories(dir / "src" / "sub");
    std::ofstream(dir / "src" / "sub" / "f.txt") << "data";
    fs::create_directory_symlink(dir / "src" / "sub", dir / "src" / "link");
    ASSERT_FALSE(copy_path_recursive(dir / "src", dir / "copy"));
    EXPECT_EQ(slurp(dir / "copy" / "sub" / "f.txt"), "data");
    // symlink_status looks at the entry itself. Plain exists would follow a link and miss one
    // whose target is gone.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "copy" / "link")));

    // /dev/shm is normally a file system of its own, where a rename to the temporary folder fails
    // and the move has to copy and then delete. The borrowed folder name keeps runs apart.
    if (fs::is_directory("/dev/shm")) {
        fs::path shm = fs::path("/dev/shm") / ("tovrin-move-" + dir.path().filename().string());
        fs::create_directories(shm / "tree");
        std::ofstream(shm / "tree" / "x.bin") << "moved";
        // The parent folder dest does not exist yet, so the move has to create it.
        ASSERT_FALSE(move_path(shm / "tree", dir / "dest" / "tree"));
        EXPECT_EQ(slurp(dir / "dest" / "tree" / "x.bin"), "moved");
        EXPECT_FALSE(fs::exists(shm / "tree"));
        fs::remove_all(shm);
    }
}

TEST(FileOps, FailedCopyLeavesNoPartialDestination) {
    test::TempDir dir;
    fs::create_directories(dir / "src");
    std::ofstream(dir / "src" / "a") << "a";
    std::ofstream(dir / "src" / "b") << "b";
    // Failing the rename forces the copy route, and failing on b breaks that copy. Directory order
    // is not fixed, so a may already have been copied by then.
    set_file_fault_hook_for_tests([](std::string_view step, const fs::path& p) {
        if (step == "rename" || (step == "copy" && p.filename() == "b")) return std::make_error_code(std::errc::io_error);
        return std::error_code();
    });
    auto ec = move_path(dir / "src", dir / "dest");
    // Cleared before the checks, so that the fault cannot reach later file operations.
    set_file_fault_hook_for_tests(nullptr);
    EXPECT_TRUE(ec);
    // The destination must be gone even if a had arrived there, and the source must still be
    // whole.
    EXPECT_FALSE(fs::exists(dir / "dest"));
    EXPECT_TRUE(fs::exists(dir / "src" / "b"));
}

TEST(FileOps, RemovalOfLinksKeepsTheirTargets) {
    test::TempDir dir;
    fs::create_directories(dir / "target");
    std::ofstream(dir / "target" / "keep") << "k";
    fs::create_directory_symlink(dir / "target", dir / "link");
    // Removing the link must not descend into the folder it points to. An absent path is accepted
    // without an error.
    remove_path_if_exists(dir / "link");
    remove_path_if_exists(dir / "absent");
    EXPECT_TRUE(fs::exists(dir / "target" / "keep"));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "link")));
}

TEST(PendingWipe, NoMarkerMeansNothingAndAFreshInstallWipes) {
    test::TempDir dir;
    DataDirs dirs{dir / "d", dir / "l"};
    fs::create_directories(dirs.data_dir);
    std::ofstream(dirs.data_dir / "tovrin.db") << "x";
    EXPECT_EQ(apply_pending_wipe(dirs).kind, WipeOutcome::Kind::None);
    EXPECT_TRUE(fs::exists(dirs.data_dir / "tovrin.db"));
    // The temporary stream creates an empty file and closes it at the end of the statement. An
    // empty marker is enough to wipe.
    std::ofstream(dirs.data_dir / "pending_wipe.json");
    EXPECT_EQ(apply_pending_wipe(dirs).kind, WipeOutcome::Kind::Wiped);
    EXPECT_FALSE(fs::exists(dirs.data_dir / "tovrin.db"));
    // The marker goes too, otherwise the next start would wipe again.
    EXPECT_FALSE(fs::exists(dirs.data_dir / "pending_wipe.json"));
}
