#include "files/protected_paths.hpp"

#include <sys/stat.h>

#include <string>
#include <utility>

#include "util/app_error.hpp"

namespace tovrin {

namespace fs = std::filesystem;

namespace {

// The absolute form with every link of the part that exists resolved.
fs::path comparable(const fs::path& p) {
    std::error_code ec;
    fs::path c = fs::weakly_canonical(p, ec);
    if (ec) c = p;
    return c.lexically_normal();
}

// Whether `inner`, component by component, is `outer` or lies inside it.
bool is_within(const fs::path& inner, const fs::path& outer) {
    auto i = inner.begin();
    for (auto o = outer.begin(); o != outer.end(); ++o, ++i) {
        if (o->empty() && std::next(o) == outer.end()) break;  // trailing separator
        if (i == inner.end() || *i != *o) return false;
    }
    return true;
}

// Another name of the same file (a hard link) is the same file.
bool same_file(const fs::path& a, const fs::path& b) {
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace

std::vector<fs::path> own_files(const fs::path& data_dir) {
    return {data_dir / "tovrin.db",          data_dir / "tovrin.db-wal",       data_dir / "tovrin.db-shm",
            data_dir / "tovrin.db-journal",  data_dir / "pending_wipe.json",   data_dir / "pending_restore.json",
            data_dir / "last_restore.json",  data_dir / "restore_journal.json"};
}

void refuse_own_destination(const DataDirs& dirs, const fs::path& dest, std::string_view what) {
    const std::pair<std::string_view, fs::path> folders[] = {
        {"assets", dirs.data_dir / "assets"},
        {"archive", dirs.local_data_dir / "archive"},
        {"fonts", dirs.local_data_dir / "fonts"},
    };
    const fs::path dest_dir = dest.has_parent_path() ? dest.parent_path() : dest;
    const fs::path dest_dir_c = comparable(dest_dir);
    for (const auto& [name, folder] : folders) {
        if (is_within(dest_dir_c, comparable(folder))) fail("Choose a folder outside the {} folder for the {}", name, what);
    }
    if (!dest.has_filename()) return;
    const fs::path dest_c = comparable(dest);
    for (const fs::path& own : own_files(dirs.data_dir)) {
        if (dest_c == comparable(own) || same_file(dest, own)) {
            fail("The {} cannot replace {}, which Tovrin itself uses; choose another file", what, dest.string());
        }
    }
}

}  // namespace tovrin
