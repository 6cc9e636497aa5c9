/*
 * Sets up throw-away data and local folders under a temporary directory and turns their contents
 * into maps that tests compare with one equality check. A test makes the database, adds data
 * files, runs a backup or restore, then calls live() before and after to see what changed. The
 * remaining helpers produce hand-made input: archives with arbitrary entry names and modes,
 * manifests with fixed header values, and shell commands reduced to an exit code.
 */
#pragma once
// Data folders with a real database and a few data files, and helpers to compare trees byte
// for byte and to build zip files by hand.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "commands/app_state.hpp"
#include "backup/manifest.hpp"
#include "backup/zip_writer.hpp"
#include "db/open_database.hpp"
#include "support/temp_home.hpp"
#include "util/digest.hpp"

namespace tovrin::test {

namespace fs = std::filesystem;

inline void put_file(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f << bytes;
}

// A file that cannot be opened gives "", the same as an empty one, so callers that care about the
// difference also test fs::exists.
inline std::string get_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Every file below a root (links as "->target"), by relative path, with its bytes.
inline std::map<std::string, std::string> tree(const fs::path& root) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    // symlink_status does not follow links, so a root that is itself a dangling link still counts
    // as present; a missing root gives an empty map.
    if (!fs::exists(fs::symlink_status(root, ec))) return out;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it) {
        auto rel = it->path().lexically_relative(root).string();
        // Links are tested first because is_directory() follows them and would record a link to a
        // folder as a folder. Folders get a trailing "/", so an empty one still shows up in a
        // comparison.
        if (it->is_symlink()) out[rel] = "->" + fs::read_symlink(it->path()).string();
        else if (it->is_directory()) out[rel + "/"] = "";
        else out[rel] = get_file(it->path());
    }
    return out;
}

struct DataFolders {
    // Must stay declared before dirs, whose initialiser calls tmp.path().
    TempDir tmp;
    DataDirs dirs{tmp.path() / "data", tmp.path() / "local"};

    DataFolders() {
        fs::create_directories(dirs.data_dir);
        fs::create_directories(dirs.local_data_dir);
    }

    fs::path db_file() const { return dirs.data_dir / "tovrin.db"; }

    // A migrated, seeded database with one marker row of our own.
    void make_database(const std::string& note = "original") {
        auto c = db::open_database(db_file(), dirs.data_dir / "backups");
        c.execute("UPDATE app_settings SET vendor_name = ?1 WHERE id = 1", note);
    }

    std::string vendor_name() const {
        // Opened read-only, so SQLite does not create a database when the file is missing.
        auto c = db::Connection::open(db_file(), SQLITE_OPEN_READONLY);
        return c.query_row("SELECT vendor_name FROM app_settings WHERE id = 1",
                           [](const db::Row& r) { return r.text(0); });
    }

    void add_data_files(const std::string& tag = "") {
        put_file(dirs.data_dir / "assets" / "logo.png", "PNG-logo" + tag);
        put_file(dirs.data_dir / "assets" / "sig" / "sign.png", "PNG-signature" + tag);
        put_file(dirs.local_data_dir / "archive" / "aa.pdf", "%PDF-1.7 first" + tag);
        put_file(dirs.local_data_dir / "archive" / "bb.pdf", std::string(70000, 'x') + tag);
        put_file(dirs.local_data_dir / "fonts" / "Face.ttf", std::string(5000, 'f') + tag);
    }

    // Everything that makes up the live data, for byte-for-byte comparison (database included).
    std::map<std::string, std::string> live() const {
        std::map<std::string, std::string> out;
        // Markers, staging folders, the restore journal and "backups" are left out, so a run that
        // touches just those still compares equal.
        for (const char* n : {"tovrin.db", "tovrin.db-wal", "tovrin.db-shm", "tovrin.db-journal"}) {
            if (fs::exists(dirs.data_dir / n)) out[n] = get_file(dirs.data_dir / n);
        }
        for (auto& [k, v] : tree(dirs.data_dir / "assets")) out["assets/" + k] = v;
        for (auto& [k, v] : tree(dirs.local_data_dir / "archive")) out["archive/" + k] = v;
        for (auto& [k, v] : tree(dirs.local_data_dir / "fonts")) out["fonts/" + k] = v;
        return out;
    }
};

// A zip built entry by entry with the writer (names unchecked), for hostile archives.
struct ZipItem {
    std::string name;
    std::string bytes;
    // Octal 0100644 is a regular file with rw-r--r--; the type bits are part of the value, so an
    // item can also pose as a link.
    std::uint32_t unix_mode = 0100644;
};
inline void build_zip(const fs::path& out, const std::vector<ZipItem>& entries) {
    int fd = ::open(out.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    backup::ZipWriter w(fd);
    for (const auto& [name, bytes, mode] : entries) {
        backup::ZipEntryOptions o;
        o.unix_mode = mode;
        w.start_entry(name, o);
        w.write(bytes.data(), bytes.size());
    }
    // The writer works on fd, so it has to finish before the descriptor is closed.
    w.finish();
    ::close(fd);
}

// Digest and size come from the same bytes, so the entry is consistent until a test alters it.
inline backup::ManifestFile listed(const std::string& path, const std::string& bytes) {
    return {path, sha256_hex(bytes), bytes.size()};
}

inline std::string manifest_text(const std::vector<backup::ManifestFile>& files, std::int64_t version = 12) {
    backup::Manifest m;
    m.format = "tovrin.backup.v1";
    m.app_version = "1.2.0";
    m.schema_version = version;
    m.created_at = "2026-03-01T10:15:30+05:30";
    m.files = files;
    return backup::serialize_manifest(m);
}

inline int run(const std::string& cmd) {
    int rc = std::system(cmd.c_str());
    // A shell ended by a signal has no exit code and gives -1, which no real exit code can equal.
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

}  // namespace tovrin::test
