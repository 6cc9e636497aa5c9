/*
 * Takes a snapshot of the database, then streams it and the data files through SHA-256 into a zip
 * that ends with a manifest of names, hashes and sizes. write_backup_archive drives the sequence
 * and most other functions here are its steps. File names and their number are checked before the
 * archive is begun. The work happens in two locked temporary files beside the destination, and the
 * destination's own name is touched only by the final rename. A failure leaves as an exception,
 * and the guards then delete the temporary files on the way out.
 */
#include "backup/backup_writer.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include <fmt/format.h>

#include "files/protected_paths.hpp"
#include "db/open_database.hpp"
#include "db/sqlite.hpp"
#include "util/app_error.hpp"
#include "util/digest.hpp"
#include "util/file_ops.hpp"

namespace tovrin::backup {

namespace {

// Call this before anything else that may set errno, clean-up calls included.
std::error_code errno_code() { return std::error_code(errno, std::generic_category()); }

// A temporary file of the routine: created new (never an existing file), locked for as long as
// the routine runs, so that a later backup's clean-up can tell it from an interrupted backup's
// leftover, and deleted when the routine ends, by whatever path (failures ignored).
class TempFileGuard {
public:
    explicit TempFileGuard(fs::path p) : path_(std::move(p)) {
        // O_EXCL fails on an existing name, links included. Mode 0600 matters beyond the temporary
        // file: the rename at the end carries it over to the finished backup.
        fd_ = ::open(path_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd_ < 0) fail("Could not create {}: {}", path_.string(), io_error_text(errno_code()));
        created_ = true;
        struct stat by_fd {}, by_name {};
        // A clean-up that took the file between its creation and the lock leaves another file
        // (or none) under the name: never write into a file that is no longer ours.
        if (::flock(fd_, LOCK_EX) != 0 || ::fstat(fd_, &by_fd) != 0 || ::stat(path_.c_str(), &by_name) != 0 ||
            by_fd.st_ino != by_name.st_ino || by_fd.st_dev != by_name.st_dev) {
            // A constructor that throws gets no destructor call, so the descriptor is closed by
            // hand here. The name is not unlinked, since it may belong to another file by now.
            const std::error_code ec = errno_code();
            ::close(fd_);
            fd_ = -1;
            created_ = false;
            fail("Could not create {}: {}", path_.string(), io_error_text(ec));
        }
    }
    ~TempFileGuard() {
        // After a successful rename the name no longer exists, so this unlink fails without
        // effect. That is why the guard of the finished archive needs no way to be disarmed.
        if (created_) ::unlink(path_.c_str());
        if (fd_ >= 0) ::close(fd_);  // the lock ends after the name is gone
    }
    // A copy would unlink the name and close the descriptor a second time.
    TempFileGuard(const TempFileGuard&) = delete;
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
    // Carries the flock, which lasts until this descriptor is closed.
    int fd_ = -1;
    bool created_ = false;
};

// Lower case only, as random_uuid_hex writes it; a name with upper-case digits was not made here
// and is left alone.
bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Sole owner of a descriptor; -1 means none. It can be neither copied nor moved, only emptied
// through release.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    int get() const { return fd_; }
    // Hands the descriptor to the caller and leaves -1 behind, so the destructor will not close it
    // again.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// SQLite keeps this number in the file header, and it is 0 where nothing has set it.
std::int64_t read_user_version(db::Connection& c) {
    return c.query_row("PRAGMA user_version", [](const db::Row& r) { return r.i64(0); });
}

// SQLite opens an empty file as a valid database without tables, so a successful open does not
// prove there is data. SQLite's internal tables do not count.
bool has_tables(db::Connection& c) {
    return c.query_row("SELECT EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%')",
                       [](const db::Row& r) { return r.boolean(0); });
}

// The order of the folders in the archive. Each name must also be accepted as a first component by
// entry_name_problem, or its files would make the backup fail.
constexpr std::string_view kFolders[] = {"assets", "archive", "fonts"};

}  // namespace

Json backup_result_to_json(const BackupResult& r) {
    Json o = Json::object();
    o["path"] = r.path;
    o["createdAt"] = r.created_at;
    o["schemaVersion"] = r.schema_version;
    o["fileCount"] = r.file_count;
    o["totalBytes"] = r.total_bytes;
    return o;
}

fs::path data_folder_path(const DataDirs& dirs, std::string_view name) {
    if (name == "assets") return dirs.data_dir / "assets";
    return dirs.local_data_dir / std::string(name);
}

fs::path with_added_extension(const fs::path& path, std::string_view suffix) {
    // Empty for a path that ends in a slash. The suffix is added as text and replaces nothing:
    // "b.zip" with ".part" becomes "b.zip.part".
    fs::path name = path.filename();
    if (name.empty() || name == "..") throw AppError("The path has no file name");
    fs::path out = path;
    out += std::string(suffix);
    return out;
}

ZipEntryOptions archive_entry_options(std::string_view name) {
    ZipEntryOptions o;
    if (name == kDatabaseEntry || name.starts_with("fonts/")) {
        o.method = ZipMethod::Deflate;
        o.level = 6;
    }
    return o;
}

std::string random_uuid_hex() {
    unsigned char b[16];
    std::size_t got = 0;
    // getrandom may be interrupted by a signal or deliver fewer bytes than asked, so the loop goes
    // on from what it already has.
    while (got < sizeof b) {
        ssize_t n = ::getrandom(b + got, sizeof b - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("Could not draw a random name: {}", io_error_text(errno_code()));
        }
        got += static_cast<std::size_t>(n);
    }
    // Sets the version and variant bits that is_backup_temp_name looks for. A byte 6 of 0xA7
    // becomes 0x47, so digit 12 is '4'; a byte 8 of 0xFF becomes 0xBF, so digit 16 is 'b'.
    b[6] = static_cast<unsigned char>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<unsigned char>((b[8] & 0x3F) | 0x80);
    return hex_lower(b, sizeof b);
}

bool is_backup_temp_name(std::string_view name) {
    std::string_view rest;
    if (name.ends_with(".part")) {
        rest = name.substr(0, name.size() - 5);
    } else if (name.ends_with(".db.tmp")) {
        rest = name.substr(0, name.size() - 7);
    } else {
        return false;
    }
    // "<destination name>." and the 32 digits of a version-4 UUID.
    if (rest.size() < 34 || rest[rest.size() - 33] != '.') return false;
    // With "b.zip." and 32 digits, rest has 38 characters: the dot is at 38 - 33 = 5 and the
    // digits start at 6. The minimum of 34 leaves at least one character for the destination's
    // name.
    const std::string_view uuid = rest.substr(rest.size() - 32);
    for (char c : uuid) {
        if (!is_hex_digit(c)) return false;
    }
    return uuid[12] == '4' && (uuid[16] == '8' || uuid[16] == '9' || uuid[16] == 'a' || uuid[16] == 'b');
}

bool remove_unless_in_use(const fs::path& file, std::chrono::seconds unchanged_for) {
    // O_NOFOLLOW makes the open fail on a symbolic link, and O_NONBLOCK keeps it from waiting on a
    // FIFO without a writer. The type and age are then read from the open descriptor, not from the
    // name.
    Fd fd(::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) return false;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    const auto changed = std::chrono::system_clock::from_time_t(st.st_mtim.tv_sec);
    // A modification time in the future gives a negative age, which is below even the default of
    // zero, so such a file stays.
    if (std::chrono::system_clock::now() - changed < unchanged_for) return false;
    // A running backup holds its files locked; a killed one held nothing any more.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) return false;
    // The lock is still held here, as fd closes on return. A TempFileGuard waiting for it then
    // finds its name gone and gives up instead of writing into a deleted file.
    return ::unlink(file.c_str()) == 0;
}

void remove_stale_backup_files(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return;
        // A backup that has just created its file may not hold the lock yet: only files left
        // alone for a while are candidates.
        if (is_backup_temp_name(path_text(it->path().filename()))) remove_unless_in_use(it->path(), std::chrono::minutes(1));
    }
}

// Recursive, with the entry name growing along the way: the prefix "fonts" and a folder "a" give
// "fonts/a", and a file "b.ttf" in it gives "fonts/a/b.ttf". Empty folders leave no trace in the
// list.
void add_folder_to_archive(std::string_view prefix, const fs::path& folder,
                           std::vector<std::pair<std::string, fs::path>>& list) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        // A data folder that does not exist adds nothing. Any other error stops the backup, which
        // would otherwise lack files without saying so.
        if (ec == std::errc::no_such_file_or_directory) return;
        fail("Could not read {}: {}", folder.string(), io_error_text(ec));
    }
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const fs::path item = it->path();
        // Two names that differ only in invalid bytes can become equal here; write_backup_archive
        // refuses such duplicates. The source path keeps its original bytes, so the file can still
        // be opened.
        std::string name = fmt::format("{}/{}", prefix, lossy_utf8(item.filename().native()));
        std::error_code sec;
        fs::file_status st = fs::symlink_status(item, sec);
        if (sec || st.type() == fs::file_type::not_found) {
            // Deleted between the listing and this look at it: skipped, as if it had never been
            // listed.
            if (sec == std::errc::no_such_file_or_directory || st.type() == fs::file_type::not_found) continue;
            fail("Could not read {}: {}", item.string(), io_error_text(sec));
        }
        // The status is that of the link itself, so a link to a parent folder cannot make the
        // recursion endless.
        if (fs::is_symlink(st)) continue;
        if (fs::is_directory(st)) {
            add_folder_to_archive(name, item, list);
        } else if (fs::is_regular_file(st)) {
            list.emplace_back(std::move(name), item);
        }
        // FIFOs, sockets and devices are never read: a FIFO would block the backup for good.
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops as if
    // finished and only ec tells the difference.
    if (ec) fail("Could not read {}: {}", folder.string(), io_error_text(ec));
}

std::optional<ManifestFile> add_file_to_archive(ZipWriter& zip, std::string_view name, const fs::path& source) {
    Fd fd(::open(source.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        // ELOOP is what O_NOFOLLOW reports when the name has become a symbolic link.
        if (errno == ENOENT || errno == ELOOP) return std::nullopt;
        fail("Could not read {}: {}", source.string(), io_error_text(errno_code()));
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) fail("Could not read {}: {}", source.string(), io_error_text(errno_code()));
    if (!S_ISREG(st.st_mode)) return std::nullopt;
    // Refuses before an entry is started; exactly 8 GiB still passes. The file may grow while it
    // is read, so the loop checks the running count again.
    if (static_cast<std::uint64_t>(st.st_size) > kMaxFileBytes) {
        fail("The file {} is too large to back up (at most 8 GiB)", source.string());
    }
    // Nothing is returned only before this point, so a skipped file leaves no entry behind. From
    // here on a failure throws and ends the whole backup.
    try {
        zip.start_entry(name, archive_entry_options(name));
    } catch (const ZipWriteError& e) {
        throw AppError(e.what());
    }
    Sha256 sha;
    std::uint64_t count = 0;
    std::vector<unsigned char> buf(kCopyChunk);
    for (;;) {
        ssize_t n = ::read(fd.get(), buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("Could not read {}: {}", source.string(), io_error_text(errno_code()));
        }
        if (n == 0) break;
        sha.update(buf.data(), static_cast<std::size_t>(n));
        count += static_cast<std::uint64_t>(n);
        if (count > kMaxFileBytes) fail("The file {} is too large to back up (at most 8 GiB)", source.string());
        try {
            zip.write(buf.data(), static_cast<std::size_t>(n));
        } catch (const ZipWriteError& e) {
            fail("Could not write the backup: {}", e.what());
        }
    }
    // The hash and the size describe the bytes read and written, not st_size, so they match the
    // entry even if the file changed length meanwhile.
    return ManifestFile{std::string(name), sha.hex_digest(), count};
}

BackupResult write_backup_archive(const DataDirs& dirs, const fs::path& dest, SystemTime start) {
    // 1. Absolute destination.
    if (!dest.is_absolute()) throw AppError("The backup path must be absolute");

    // 2. Never inside a data folder, never over one of the application's own files.
    refuse_own_destination(dirs, dest, "backup");

    // 3. The destination's folder.
    if (!dest.has_parent_path() || dest.parent_path() == dest) throw AppError("The backup path has no folder");
    {
        // Comes after the refusal of the application's own folders, so a refused destination
        // creates no folder and triggers no clean-up.
        std::error_code ec;
        fs::create_directories(dest.parent_path(), ec);
        if (ec) fail("Could not create {}: {}", dest.parent_path().string(), io_error_text(ec));
    }

    // What interrupted backups left in this folder goes first.
    remove_stale_backup_files(dest.parent_path());

    // 4. The snapshot's name, unique: created empty and exclusively, then filled by VACUUM INTO.
    const std::string unique = random_uuid_hex();
    // For "/b/x.zip" this is "/b/x.zip.", the 32 digits and ".db.tmp". The archive gets the same
    // digits and also lies beside the destination, which keeps the last rename within one folder.
    const fs::path snapshot_path = with_added_extension(dest, "." + unique + ".db.tmp");
    TempFileGuard snapshot(snapshot_path);

    // 5-8. The snapshot, on a connection of our own; read-only, never creating a database.
    std::int64_t schema_version = 0;
    {
        const fs::path db_file = dirs.data_dir / "tovrin.db";
        db::Connection c;
        try {
            c = db::Connection::open(db_file, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX, 10'000);
        } catch (const db::DbError& e) {
            fail("Could not open the database: {}", e.what());
        }
        std::int64_t live_version = 0;
        try {
            if (!has_tables(c)) throw AppError("The database is empty; there is nothing to back up");
            live_version = read_user_version(c);
        } catch (const db::DbError& e) {
            fail("Could not open the database: {}", e.what());
        }
        // Versions 1 to kCurrentSchemaVersion pass, the range validate_manifest accepts when the
        // backup is read.
        if (live_version < 1) fail("The database has no valid version ({}), so it cannot be backed up", live_version);
        if (live_version > kCurrentSchemaVersion) {
            fail("The database is from a newer version of Tovrin (version {}), so it cannot be backed up", live_version);
        }
        try {
            db::vacuum_into(c, snapshot.path());  // the path is bound, never quoted into the SQL
        } catch (const db::DbError& e) {
            fail("Could not snapshot the database: {}", e.what());
        }
        schema_version = read_user_version(c);
    }

    // The data files, gathered first so that a backup the restore would refuse is never written.
    std::vector<std::pair<std::string, fs::path>> data_files;
    for (std::string_view folder : kFolders) {
        std::vector<std::pair<std::string, fs::path>> list;
        add_folder_to_archive(folder, data_folder_path(dirs, folder), list);
        // Directory listings come in no fixed order; sorting by entry name makes the order in the
        // archive repeatable.
        std::sort(list.begin(), list.end());
        data_files.insert(data_files.end(), std::make_move_iterator(list.begin()), std::make_move_iterator(list.end()));
    }
    // The one extra is the database: 199,999 data files pass, 200,000 do not. The manifest is not
    // counted.
    if (data_files.size() + 1 > kMaxFiles) fail("There are too many files to back up (at most {})", kMaxFiles);
    {
        // The set holds views into the strings of data_files, which must not change while it is in
        // use.
        std::set<std::string_view> names;
        for (const auto& [name, source] : data_files) {
            if (auto reason = entry_name_problem(name)) {
                fail("The file {} cannot be backed up: its name is not allowed in a backup ({})", source.string(),
                     *reason);
            }
            if (!names.insert(name).second) {
                fail("The file {} cannot be backed up: another file has the same name in the backup", source.string());
            }
        }
    }

    // 9. The archive in progress, under a unique name.
    TempFileGuard part(with_added_extension(dest, "." + unique + ".part"));
    // A second descriptor, since the guard keeps its own private. A flock belongs to the open that
    // took it, so closing this one later does not release the guard's lock.
    Fd out(::open(part.path().c_str(), O_RDWR | O_CLOEXEC));
    if (out.get() < 0) fail("Could not create {}: {}", part.path().string(), io_error_text(errno_code()));
    ZipWriter zip(out.get());

    // 10-11. The snapshot first, then the data folders in their fixed order.
    std::vector<ManifestFile> files;
    // Sums the uncompressed sizes, not the size of the zip.
    std::uint64_t total = 0;
    auto add = [&](std::string_view name, const fs::path& source) {
        auto f = add_file_to_archive(zip, name, source);
        if (!f) return false;
        total = saturating_add(total, f->size);
        if (total > kMaxTotalBytes) fail("The data is too large for one backup (at most 64 GiB)");
        files.push_back(std::move(*f));
        return true;
    };
    if (!add(kDatabaseEntry, snapshot.path())) throw AppError("The database snapshot disappeared");
    // A file deleted since the listing is left out of the zip and the manifest alike, because
    // files grows only after the entry has been written. A missing snapshot is fatal instead.
    for (const auto& [name, source] : data_files) add(name, source);

    // 12-13. The manifest, last.
    Manifest m;
    m.format = std::string(kBackupFormat);
    m.app_version = std::string(kAppVersion);
    m.schema_version = schema_version;
    m.created_at = local_rfc3339(start);
    // Copied, not moved: the result below still counts files.
    m.files = files;
    const std::string manifest_text = serialize_manifest(m);
    // At 200,000 files the limit leaves about 167 bytes for each, so long names can reach it
    // before the number of files does.
    if (manifest_text.size() > kMaxManifestBytes) fail("There are too many files to back up: the file list is too long");
    try {
        // The database's name is passed to get Deflate; under its own name the manifest would keep
        // the default options.
        zip.start_entry(kManifestEntry, archive_entry_options(kDatabaseEntry));
    } catch (const ZipWriteError& e) {
        throw AppError(e.what());
    }
    try {
        zip.write(manifest_text.data(), manifest_text.size());
    } catch (const ZipWriteError& e) {
        fail("Could not write the backup: {}", e.what());
    }

    // 14-15. Central directory, then to the disk.
    try {
        zip.finish();
    } catch (const ZipWriteError& e) {
        fail("Could not finish the backup: {}", e.what());
    }
    // Must precede the rename, or a crash could leave the final name on a file whose contents
    // never reached the disk.
    if (::fsync(out.get()) != 0) fail("Could not flush {}: {}", part.path().string(), io_error_text(errno_code()));
    // close can still report a write error, so its result counts. release comes first so that the
    // destructor does not close the same number again.
    if (::close(out.release()) != 0) fail("Could not flush {}: {}", part.path().string(), io_error_text(errno_code()));

    // 16. Into place in one step.
    if (auto fe = file_fault("rename", part.path())) fail("Could not write {}: {}", dest.string(), io_error_text(fe));
    // Replaces an existing backup of that name in one step; until then the old one stays whole.
    if (::rename(part.path().c_str(), dest.c_str()) != 0) {
        fail("Could not write {}: {}", dest.string(), io_error_text(errno_code()));
    }
    // The fsync above covered the contents, not the folder entry that the rename changed.
    sync_directory(dest.parent_path());

    BackupResult r;
    r.path = path_text(dest);
    r.created_at = m.created_at;
    r.schema_version = schema_version;
    // Counts the database but not the manifest, and so does the total.
    r.file_count = files.size();
    r.total_bytes = total;
    return r;
}

}  // namespace tovrin::backup
