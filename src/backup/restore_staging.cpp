/*
 * Checks a backup archive, extracts it into staging folders and leaves a marker that lets the next
 * start install it. stage_restore drops an earlier marker, opens the zip, reads the manifest and
 * matches the entries against it; stage_manifest_files then extracts with size and checksum tests
 * and has the database checked. The marker is written only after all of that, and a failure during
 * extraction or at the marker removes the staging folders. Staging and cancelling share one mutex
 * and refuse rather than wait. The path helpers and the database check also serve the install
 * phase.
 */
#include "backup/restore_staging.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <set>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "backup/backup_writer.hpp"
#include "db/open_database.hpp"
#include "db/sqlite.hpp"
#include "util/app_error.hpp"
#include "util/digest.hpp"
#include "util/file_ops.hpp"
#include "util/text.hpp"

namespace tovrin::backup {

namespace {

std::error_code errno_code() { return std::error_code(errno, std::generic_category()); }

std::mutex& staging_mutex() {
    static std::mutex m;
    return m;
}

// Owns the open archive. zip_discard closes it without writing changes; copy construction is
// deleted, as two holders would discard it twice.
class Archive {
public:
    explicit Archive(zip_t* z) : z_(z) {}
    ~Archive() {
        if (z_ != nullptr) zip_discard(z_);
    }
    Archive(const Archive&) = delete;
    zip_t* get() const { return z_; }

private:
    zip_t* z_;
};

class Entry {
public:
    explicit Entry(zip_file_t* f) : f_(f) {}
    ~Entry() {
        if (f_ != nullptr) zip_fclose(f_);
    }
    Entry(const Entry&) = delete;
    zip_file_t* get() const { return f_; }

private:
    zip_file_t* f_;
};

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    int get() const { return fd_; }
    // Gives the descriptor up before an explicit close, whose result the destructor could not
    // report; the destructor then sees -1 and does not close again.
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

std::string archive_error(zip_t* z) { return zip_strerror(z); }

// Unsigned is asked first, since a value above the signed 64-bit maximum cannot be read as signed.
// 5 passes; -1, 5.0 and "5" are refused.
std::uint64_t json_u64(const RecordReader& r, std::string_view key) {
    const Json& v = r.value(key);
    if (v.is_number_unsigned()) return v.get<std::uint64_t>();
    if (v.is_number_integer() && v.get<std::int64_t>() >= 0) return static_cast<std::uint64_t>(v.get<std::int64_t>());
    throw JsonReadError(fmt::format("invalid type for `{}`: {}, expected u64", key, describe_json_value(v)));
}

// "assets/a.png" gives "assets" and "a.png", "a/" gives "a" and an empty part, and an empty path
// gives one empty part, so front() is valid on every result. The views point into `path` and must
// not outlive it.
std::vector<std::string_view> split_components(std::string_view path) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string_view::npos) {
            out.push_back(path.substr(start));
            return out;
        }
        out.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
}

std::string backup_name_of(const fs::path& path) {
    fs::path name = path.filename();
    if (name.empty() || name == "." || name == "..") return "";
    return path_text(name);
}

// The tables, views and triggers of a database at one schema version, built by the migrations.
using SchemaObjects = std::set<std::pair<std::string, std::string>>;

// Collects pairs of type and name. The statistics tables that ANALYZE adds are left out, as they
// depend on a database's use and not on its schema version; the escaped underscore in the pattern
// is a plain character, not LIKE's wildcard.
SchemaObjects schema_objects(db::Connection& c) {
    SchemaObjects out;
    auto rows = c.query_all(
        "SELECT type, name FROM sqlite_master WHERE type IN ('table', 'view', 'trigger') "
        "AND NOT (type = 'table' AND name LIKE 'sqlite\\_stat%' ESCAPE '\\')",
        [](const db::Row& r) { return std::make_pair(r.text(0), r.text(1)); });
    out.insert(rows.begin(), rows.end());
    return out;
}

// Builds the expected set once per version by running the migrations in a memory database, then
// keeps it. Entries are never erased or changed, and a std::map does not move its elements, so the
// returned reference stays valid after the lock is gone. `version` must be one the migrations
// know; check_backup_database tests the range first.
const SchemaObjects& reference_schema(std::int64_t version) {
    static std::mutex m;
    static std::map<std::int64_t, SchemaObjects> cache;
    std::lock_guard<std::mutex> g(m);
    auto it = cache.find(version);
    if (it != cache.end()) return it->second;
    db::Connection c = db::Connection::open(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    db::run_migrations(c, static_cast<int>(version));
    return cache.emplace(version, schema_objects(c)).first->second;
}

void stage_manifest_files(const Manifest& m, const DataDirs& dirs, zip_t* za,
                          const std::map<std::string, zip_uint64_t>& index) {
    std::vector<unsigned char> buf(kCopyChunk);
    for (const ManifestFile& f : m.files) {
        const fs::path target = staged_path_for(dirs, f.path);
        Entry entry(zip_fopen_index(za, index.at(f.path), 0));
        if (entry.get() == nullptr) throw AppError(archive_error(za));
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, index.at(f.path), 0, &st) != 0) throw AppError(archive_error(za));
        // The size stated by the archive is compared first, which turns a mismatch away before the
        // file is created; the bytes really unpacked are counted below.
        if ((st.valid & ZIP_STAT_SIZE) == 0 || st.size != f.size) {
            fail("{} does not match the size in the manifest", tovrin::quoted(f.path));
        }
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        if (ec) fail("Could not create {}: {}", target.parent_path().string(), io_error_text(ec));
        // O_EXCL refuses a path that already exists, so the staging folders have to be cleared
        // beforehand and no file overwrites another.
        Fd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (out.get() < 0) fail("Could not create {}: {}", target.string(), io_error_text(errno_code()));
        Sha256 sha;
        std::uint64_t total = 0;
        const std::uint64_t limit = f.size + 1;  // never read more than one byte beyond the size
        for (;;) {
            // For a size of 10 the limit is 11: an eleventh byte, if there is one, is read, takes
            // the total past the size and stops the extraction, however much the entry would still
            // unpack. For an empty file one byte is asked for and 0 come back.
            std::uint64_t want = limit - total;
            if (want == 0) break;
            if (want > buf.size()) want = buf.size();
            zip_int64_t n = zip_fread(entry.get(), buf.data(), want);
            if (n < 0) {
                fail("Could not read {} from the backup: {}", tovrin::quoted(f.path), zip_file_strerror(entry.get()));
            }
            if (n == 0) break;
            total += static_cast<std::uint64_t>(n);
            if (total > f.size) fail("{} is larger than the manifest says", tovrin::quoted(f.path));
            sha.update(buf.data(), static_cast<std::size_t>(n));
            const unsigned char* p = buf.data();
            std::size_t left = static_cast<std::size_t>(n);
            while (left > 0) {
                ssize_t w = ::write(out.get(), p, left);
                if (w < 0) {
                    if (errno == EINTR) continue;
                    fail("Could not write {}: {}", target.string(), io_error_text(errno_code()));
                }
                p += w;
                left -= static_cast<std::size_t>(w);
            }
        }
        // Flush and close are both checked, as a late write error may show only here, and the
        // checksum covers the bytes read from the archive, not those on disk.
        if (::fsync(out.get()) != 0) fail("Could not flush {}: {}", target.string(), io_error_text(errno_code()));
        if (::close(out.release()) != 0) fail("Could not flush {}: {}", target.string(), io_error_text(errno_code()));
        if (total != f.size || sha.hex_digest() != f.sha256) {
            fail("{} is damaged: its checksum does not match the manifest", tovrin::quoted(f.path));
        }
    }
    const fs::path staged_root = dirs.data_dir / kStagingFolder;
    check_backup_database(staged_root / "tovrin.db", m.schema_version);
    // Written last, after the database has passed; apply_pending_restore treats a missing manifest
    // as an incomplete staging.
    write_file_atomically(staged_root / "manifest.json", serialize_manifest(m));
}

}  // namespace

Json pending_restore_to_json(const PendingRestore& p) {
    Json o = Json::object();
    o["backupName"] = p.backup_name;
    o["backupCreatedAt"] = p.backup_created_at;
    o["appVersion"] = p.app_version;
    o["schemaVersion"] = p.schema_version;
    o["fileCount"] = p.file_count;
    o["totalBytes"] = p.total_bytes;
    o["stagedAt"] = p.staged_at;
    return o;
}

std::string serialize_pending_restore(const PendingRestore& p) {
    return pending_restore_to_json(p).dump(2, ' ', false, Json::error_handler_t::replace);
}

PendingRestore parse_pending_restore(std::string_view text) {
    Json doc = parse_json_strict(text);
    RecordReader r(doc, "PendingRestore");
    PendingRestore p;
    p.backup_name = r.text("backupName");
    p.backup_created_at = r.text("backupCreatedAt");
    p.app_version = r.text("appVersion");
    p.schema_version = r.i64("schemaVersion");
    p.file_count = json_u64(r, "fileCount");
    p.total_bytes = json_u64(r, "totalBytes");
    p.staged_at = r.text("stagedAt");
    return p;
}

fs::path staging_folder_for(const DataDirs& dirs, std::string_view first_component) {
    if (first_component == "archive" || first_component == "fonts") return dirs.local_data_dir / kStagingFolder;
    return dirs.data_dir / kStagingFolder;
}

// "archive/x/y" becomes archive/x/y in the staging folder under local_data_dir, while "tovrin.db"
// lies directly in the one under data_dir. The parts are not tested here; the callers run after
// validate_manifest.
fs::path staged_path_for(const DataDirs& dirs, std::string_view manifest_path) {
    auto parts = split_components(manifest_path);
    fs::path p = staging_folder_for(dirs, parts.front());
    for (std::string_view part : parts) p /= std::string(part);
    return p;
}

// Failures are ignored; a file left behind would meet O_EXCL in the next staging and fail there.
void remove_restore_staging(const DataDirs& dirs) {
    (void)try_remove_path_if_exists(dirs.data_dir / kStagingFolder);
    (void)try_remove_path_if_exists(dirs.local_data_dir / kStagingFolder);
}

bool manifest_lists_database(const Manifest& m) {
    for (const auto& f : m.files) {
        if (f.path == kDatabaseEntry) return true;
    }
    return false;
}

void check_backup_database(const fs::path& db_path, std::int64_t expected_version) {
    // Declared before the connection, so its destructor runs after the connection is closed, also
    // when an exception leaves the function. Opening a WAL database can create "-wal" and "-shm"
    // files even for reading, and these must not stay beside the staged file, as the swap installs
    // only the database itself.
    struct Companions {
        const fs::path& p;
        ~Companions() {
            std::error_code ec;
            fs::remove(with_added_extension(p, "-wal"), ec);
            fs::remove(with_added_extension(p, "-shm"), ec);
        }
    } companions{db_path};

    db::Connection c;
    try {
        c = db::Connection::open(db_path, SQLITE_OPEN_READONLY);
    } catch (const db::DbError& e) {
        fail("The backed-up database cannot be opened: {}", e.what());
    }
    std::optional<std::string> verdict;
    try {
        // integrity_check answers one row "ok" for a sound file and otherwise rows that describe
        // the damage; the text read here goes into the message.
        verdict = c.query_opt("PRAGMA integrity_check", [](const db::Row& r) { return r.text(0); });
    } catch (const db::DbError& e) {
        fail("The backed-up database failed its check: {}", e.what());
    }
    if (!verdict) throw AppError("The backed-up database failed its check: Query returned no rows");
    if (*verdict != "ok") fail("The backed-up database is damaged: {}", *verdict);
    std::int64_t version = c.query_row("PRAGMA user_version", [](const db::Row& r) { return r.i64(0); });
    // A newer version is tested first to give the more helpful text. After both tests the version
    // lies between 1 and kCurrentSchemaVersion, which reference_schema needs, and equals the
    // manifest's. SQLite reports 0 when user_version was never set.
    if (version > kCurrentSchemaVersion) {
        fail("The backed-up database is from a newer version of Tovrin (version {}, supported up to {})", version,
             kCurrentSchemaVersion);
    }
    if (version < 1 || version != expected_version) {
        throw AppError("The backed-up database version does not match its manifest");
    }
    bool any_table = c.query_row(
        "SELECT EXISTS (SELECT 1 FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%')",
        [](const db::Row& r) { return r.boolean(0); });
    if (!any_table) throw AppError("The backed-up database is empty");

    // The file comes from outside: it must hold exactly the objects of its schema version, so
    // that no table, view or trigger of its own ever runs inside the application's statements.
    const SchemaObjects found = schema_objects(c);
    const SchemaObjects& expected = reference_schema(version);
    // Both directions are needed: the first loop finds objects the migrations do not make, the
    // second those that are lacking. With one table too many and one missing, the extra one is
    // reported.
    for (const auto& [type, name] : found) {
        if (!expected.count({type, name})) {
            fail("The backed-up database has an unexpected {} {}", type, tovrin::quoted(name));
        }
    }
    for (const auto& [type, name] : expected) {
        if (!found.count({type, name})) fail("The backed-up database lacks the {} {}", type, tovrin::quoted(name));
    }
}

PendingRestore stage_restore(const fs::path& path, const DataDirs& dirs, SystemTime staged_at) {
    // A second call is refused at once, and cancel_pending_restore tries the same mutex. The lock
    // is held until the function ends, so staging folders and marker have one writer at a time
    // within the process.
    std::unique_lock<std::mutex> one_at_a_time(staging_mutex(), std::try_to_lock);
    if (!one_at_a_time.owns_lock()) throw AppError("A restore is already being prepared; wait for it to finish");

    // 1-2. From here on no earlier staged restore is pending, whatever the outcome.
    const std::string stamp = local_rfc3339(staged_at);
    (void)::unlink((dirs.data_dir / kPendingRestoreMarker).c_str());

    // 3-4. The file and its central directory. A FIFO must not block the open.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) fail("Could not open {}: {}", path.string(), io_error_text(errno_code()));
    int zerr = 0;
    // On success the archive takes over `fd`, and Archive closes it through zip_discard; on
    // failure `fd` still belongs to this function.
    zip_t* z = zip_fdopen(fd, ZIP_RDONLY, &zerr);
    if (z == nullptr) {
        ::close(fd);
        throw AppError("This file is not a valid backup (it is not a zip archive)");
    }
    Archive archive(z);

    // 5.
    zip_int64_t count = zip_get_num_entries(z, 0);
    if (count < 0) throw AppError("This file is not a valid backup (it is not a zip archive)");
    if (static_cast<std::uint64_t>(count) > kMaxZipEntries) throw AppError("The backup contains too many entries");

    // Names, walked by index.
    std::vector<std::string> names(static_cast<std::size_t>(count));
    for (zip_int64_t i = 0; i < count; ++i) {
        // The stored bytes when they are text (control characters stay visible to the name
        // check); otherwise the reader's conversion of the legacy code page.
        const char* raw = zip_get_name(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        if (raw == nullptr) throw AppError(archive_error(z));
        if (is_valid_utf8(raw)) {
            names[static_cast<std::size_t>(i)] = raw;
        } else {
            const char* n = zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
            if (n == nullptr) throw AppError(archive_error(z));
            names[static_cast<std::size_t>(i)] = lossy_utf8(n);
        }
    }

    // 6-8. The manifest.
    std::string manifest_bytes;
    {
        std::optional<zip_uint64_t> at;
        for (zip_int64_t i = 0; i < count; ++i) {
            if (names[static_cast<std::size_t>(i)] == kManifestEntry) {
                at = static_cast<zip_uint64_t>(i);
                break;
            }
        }
        const char* no_manifest = "This file is not a Tovrin backup (no manifest.json)";
        if (!at) throw AppError(no_manifest);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z, *at, 0, &st) != 0) throw AppError(no_manifest);
        Entry entry(zip_fopen_index(z, *at, 0));
        if (entry.get() == nullptr) throw AppError(no_manifest);
        // The stated size is only a first test, as it may be absent; the read loop stops at one
        // byte over the limit, which the test after it reports.
        if ((st.valid & ZIP_STAT_SIZE) != 0 && st.size > kMaxManifestBytes) {
            throw AppError("The backup manifest is too large");
        }
        std::vector<char> buf(kCopyChunk);
        for (;;) {
            std::uint64_t want = kMaxManifestBytes + 1 - manifest_bytes.size();
            if (want == 0) break;
            if (want > buf.size()) want = buf.size();
            zip_int64_t n = zip_fread(entry.get(), buf.data(), want);
            if (n < 0) fail("Could not read the backup manifest: {}", zip_file_strerror(entry.get()));
            if (n == 0) break;
            manifest_bytes.append(buf.data(), static_cast<std::size_t>(n));
        }
        if (manifest_bytes.size() > kMaxManifestBytes) throw AppError("The backup manifest is too large");
    }

    // 9-10.
    Manifest m;
    try {
        m = parse_manifest(manifest_bytes);
    } catch (const AppError& e) {
        fail("The backup manifest is damaged: {}", e.what());
    }
    validate_manifest(m);

    // 11. Every entry against the manifest.
    std::map<std::string, zip_uint64_t> index;
    {
        std::unordered_set<std::string_view> listed;
        for (const auto& f : m.files) listed.insert(f.path);
        for (zip_int64_t i = 0; i < count; ++i) {
            const std::string& name = names[static_cast<std::size_t>(i)];
            // Folder entries are not extracted; stage_manifest_files creates the folders that the
            // listed files need.
            if (!name.empty() && (name.back() == '/' || name.back() == '\\')) continue;
            zip_uint8_t opsys = 0;
            zip_uint32_t attributes = 0;
            if (zip_file_get_external_attributes(z, static_cast<zip_uint64_t>(i), 0, &opsys, &attributes) != 0) {
                throw AppError(archive_error(z));
            }
            // The upper 16 bits hold the Unix mode, whose top four bits are the file type.
            // 0xA1FF0000 gives mode 0xA1FF and type 0xA000, a link, and is refused; 0x81A40000
            // gives type 0x8000, a regular file, and passes.
            const std::uint32_t mode = attributes >> 16;
            if (mode != 0 && (mode & 0xF000) == 0xA000) {
                fail("The backup contains a symbolic link ({}), which is not allowed", tovrin::quoted(name));
            }
            if (name == kManifestEntry) continue;
            check_backup_entry_name(name);
            if (!listed.count(name)) fail("The backup contains a file that is not in its manifest: {}", tovrin::quoted(name));
            // emplace does not replace an existing key, so a second entry of the same name is
            // reported instead of one of the two being picked silently.
            if (!index.emplace(name, static_cast<zip_uint64_t>(i)).second) {
                fail("The backup contains {} twice", tovrin::quoted(name));
            }
        }
        // Together with the loop above, this gives each manifest path its entry, which the
        // index.at calls in stage_manifest_files rely on.
        for (const auto& f : m.files) {
            if (!index.count(f.path)) fail("The backup is incomplete: {} is missing", tovrin::quoted(f.path));
        }
    }

    // 12-13. Extract into fresh staging folders.
    remove_restore_staging(dirs);
    try {
        stage_manifest_files(m, dirs, z, index);
    } catch (...) {
        remove_restore_staging(dirs);
        throw;
    }

    // 14. The marker.
    PendingRestore p;
    p.backup_name = backup_name_of(path);
    p.backup_created_at = m.created_at;
    p.app_version = m.app_version;
    p.schema_version = m.schema_version;
    p.file_count = m.files.size();
    std::uint64_t total = 0;
    for (const auto& f : m.files) total = saturating_add(total, f.size);
    p.total_bytes = total;
    p.staged_at = stamp;
    // The marker comes last because it is what makes apply_pending_restore act; if it cannot be
    // written, the staging is of no use and is removed.
    try {
        write_file_atomically(dirs.data_dir / kPendingRestoreMarker, serialize_pending_restore(p));
    } catch (...) {
        remove_restore_staging(dirs);
        throw;
    }
    return p;
}

void cancel_pending_restore(const DataDirs& dirs) {
    // Refused while a staging holds the mutex, since the removal would pull the folders away under
    // it.
    std::unique_lock<std::mutex> one_at_a_time(staging_mutex(), std::try_to_lock);
    if (!one_at_a_time.owns_lock()) {
        throw AppError("A restore is being prepared; wait for it to finish before cancelling it");
    }
    remove_restore_staging(dirs);
    const fs::path marker = dirs.data_dir / kPendingRestoreMarker;
    // A marker that is not there counts as success, so cancelling with nothing pending, or twice,
    // is no error.
    if (::unlink(marker.c_str()) != 0 && errno != ENOENT) {
        fail("Could not remove {}: {}", marker.string(), io_error_text(errno_code()));
    }
}

}  // namespace tovrin::backup
