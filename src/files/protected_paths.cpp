#include "files/protected_paths.hpp"

#include <sys/stat.h>

#include <string>
#include <utility>

#include "util/app_error.hpp"
#include "util/instance_files.hpp"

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

std::vector<fs::path> own_files(const DataDirs& dirs) {
    const fs::path& d = dirs.data_dir;
    std::vector<fs::path> out{d / "tovrin.db",         d / "tovrin.db-wal",        d / "tovrin.db-shm",
                              d / "tovrin.db-journal", d / "pending_wipe.json",    d / "pending_restore.json",
                              d / "last_restore.json", d / "restore_journal.json"};
    // The single-instance guard of both folders, and the socket its holder listens on wherever
    // that is: a file in their place would let a second instance run beside the first.
    for (const fs::path& folder : {dirs.data_dir, dirs.local_data_dir}) {
        out.push_back(folder / kInstanceLockName);
        out.push_back(folder / kInstanceSocketName);
        if (fs::path socket = recorded_instance_socket(folder / kInstanceLockName); !socket.empty()) {
            out.push_back(socket);
        }
    }
    return out;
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
    for (const fs::path& own : own_files(dirs)) {
        // Nothing goes into the private folder of the guard's socket either.
        const bool in_private_folder =
            own.filename() == kInstanceSocketName && is_private_socket_folder(own.parent_path()) &&
            is_within(dest_dir_c, comparable(own.parent_path()));
        if (in_private_folder || dest_c == comparable(own) || same_file(dest, own)) {
            fail("The {} cannot replace {}, which Tovrin itself uses; choose another file", what, dest.string());
        }
    }
}

}  // namespace tovrin
