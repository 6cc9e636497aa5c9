/*
 * Writes, copies, moves, deletes and reads files through POSIX calls and std::filesystem.
 * write_file_atomically goes through a temporary file and a rename; move_path tries a rename and
 * otherwise uses copy_path_recursive, which hands files to copy_file_synced. Some functions answer
 * a std::error_code, others turn it into a message through io_error_text. Mutating steps consult
 * file_fault first, whose single process-wide hook sits behind one mutex.
 */
#include "util/file_ops.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include <fmt/format.h>

#include "util/app_error.hpp"

namespace tovrin {

namespace {

// Function-local statics are built on first use, so the mutex and the hook do not depend on the
// order in which source files are initialised.
std::mutex& hook_mutex() {
    static std::mutex m;
    return m;
}
FileFaultHook& hook() {
    static FileFaultHook h;
    return h;
}

// Call it straight after the failing call: a later close or unlink may overwrite errno.
std::error_code errno_code() { return std::error_code(errno, std::generic_category()); }

// Writes all bytes to an open descriptor and flushes them to disk.
std::error_code write_all_and_sync(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        // write may take fewer bytes than asked, so p and size advance by what it took; a call
        // interrupted before writing is repeated.
        ssize_t n = ::write(fd, p, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno_code();
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return errno_code();
    return {};
}

std::error_code copy_file_synced(const fs::path& from, const fs::path& to) {
    if (auto ec = file_fault("copy", from)) return ec;
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno_code();
    struct stat st {};
    if (::fstat(in, &st) != 0) {
        auto ec = errno_code();
        ::close(in);
        return ec;
    }
    // The mask drops the file-type bits and keeps the permission bits: 0100644 becomes 0644. The
    // mode applies to a newly created file, less the umask; an existing one keeps its own.
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        auto ec = errno_code();
        ::close(in);
        return ec;
    }
    std::vector<char> buf(1 << 20);
    std::error_code ec;
    for (;;) {
        ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            ec = errno_code();
            break;
        }
        if (n == 0) break;
        const char* p = buf.data();
        std::size_t left = static_cast<std::size_t>(n);
        while (left > 0) {
            ssize_t w = ::write(out, p, left);
            if (w < 0) {
                if (errno == EINTR) continue;
                ec = errno_code();
                break;
            }
            p += w;
            left -= static_cast<std::size_t>(w);
        }
        // The break above leaves just the inner write loop; this one ends the reading.
        if (ec) break;
    }
    if (!ec && ::fsync(out) != 0) ec = errno_code();
    ::close(in);
    // close can report a late write error, but it must not replace an earlier one.
    if (::close(out) != 0 && !ec) ec = errno_code();
    return ec;
}

}  // namespace

void set_file_fault_hook_for_tests(FileFaultHook h) {
    std::lock_guard<std::mutex> g(hook_mutex());
    hook() = std::move(h);
}

std::error_code file_fault(std::string_view step, const fs::path& path) {
    // The lock stays held while the hook runs, so a hook must not call file_fault or replace
    // itself: the mutex is not recursive.
    std::lock_guard<std::mutex> g(hook_mutex());
    if (!hook()) return {};
    return hook()(step, path);
}

std::string io_error_text(const std::error_code& ec) {
    // On POSIX both categories carry errno numbers, which strerror understands; other categories
    // bring their own text.
    if (ec.category() == std::generic_category() || ec.category() == std::system_category()) {
        return fmt::format("{} (os error {})", std::strerror(ec.value()), ec.value());
    }
    return ec.message();
}

void sync_directory(const fs::path& dir) {
    // A bare name such as "a.txt" has an empty parent path, which stands for the current folder.
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

void write_file_atomically(const fs::path& target, const void* data, std::size_t size) {
    if (!target.has_filename()) throw AppError("The path has no file name");
    fs::path tmp = target;
    // The temporary file stays in the target's folder, since rename cannot cross file systems:
    // "a/b.json" goes through "a/b.json.tmp".
    tmp += ".tmp";
    // The steps below do not check again after calling this, so they rely on fail throwing. The
    // error code is taken as an argument, before unlink can change errno.
    auto failed = [&](const std::error_code& ec) {
        ::unlink(tmp.c_str());
        fail("Could not write {}: {}", target.string(), io_error_text(ec));
    };
    if (auto ec = file_fault("write", target)) failed(ec);
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) failed(errno_code());
    std::error_code ec = write_all_and_sync(fd, data, size);
    if (::close(fd) != 0 && !ec) ec = errno_code();
    if (ec) failed(ec);
    if (auto fe = file_fault("rename", tmp)) failed(fe);
    // The data was flushed and closed above, so the target's name moves in one step from the old
    // content to the complete new one.
    if (::rename(tmp.c_str(), target.c_str()) != 0) failed(errno_code());
    sync_directory(target.parent_path());
}

std::error_code copy_path_recursive(const fs::path& source, const fs::path& destination) {
    std::error_code ec;
    // symlink_status looks at the link itself, which lets the next check skip it with success.
    auto st = fs::symlink_status(source, ec);
    if (ec) return ec;
    if (fs::is_symlink(st)) return {};
    if (fs::is_directory(st)) {
        fs::create_directories(destination, ec);
        if (ec) return ec;
        fs::directory_iterator it(source, ec);
        if (ec) return ec;
        for (; it != fs::directory_iterator(); it.increment(ec)) {
            if (ec) return ec;
            if (auto e = copy_path_recursive(it->path(), destination / it->path().filename())) return e;
        }
        // A failed increment leaves the end iterator and so ends the loop; its error is picked up
        // here.
        if (ec) return ec;
        sync_directory(destination);
        return {};
    }
    return copy_file_synced(source, destination);
}

std::error_code move_path(const fs::path& source, const fs::path& destination) {
    std::error_code ec;
    if (destination.has_parent_path()) {
        fs::create_directories(destination.parent_path(), ec);
        if (ec) return ec;
    }
    // An injected "rename" fault is not returned: it leads to the copy below, as does a real
    // rename that fails for whatever reason.
    if (!file_fault("rename", source)) {
        if (::rename(source.c_str(), destination.c_str()) == 0) {
            // A move changes the entries of two folders, so both are flushed.
            sync_directory(destination.parent_path());
            if (source.has_parent_path()) sync_directory(source.parent_path());
            return {};
        }
    }
    // Across volumes: copy (flushed), then remove the source.
    if (auto cec = copy_path_recursive(source, destination)) {
        // Clean-up errors are dropped so that the caller learns why the copy failed.
        std::error_code ignore;
        if (fs::is_directory(fs::symlink_status(destination, ignore))) fs::remove_all(destination, ignore);
        else fs::remove(destination, ignore);
        return cec;
    }
    // The destination's entry is flushed before the source is deleted, so that a crash in between
    // does not cost both.
    sync_directory(destination.parent_path());
    auto st = fs::symlink_status(source, ec);
    if (ec) return ec;
    if (!fs::is_directory(st) || fs::is_symlink(st)) {
        if (auto fe = file_fault("remove", source)) return fe;
        fs::remove(source, ec);
        return ec;
    }
    if (auto fe = file_fault("remove", source)) return fe;
    fs::remove_all(source, ec);
    if (ec) {
        // If remove_all failed but the source folder is already empty, the move still counts as
        // done; with entries left, the error is returned.
        std::error_code lec;
        fs::directory_iterator it(source, lec);
        if (!lec && it == fs::directory_iterator()) return {};
        return ec;
    }
    if (source.has_parent_path()) sync_directory(source.parent_path());
    return {};
}

std::string try_remove_path_if_exists(const fs::path& path) {
    std::error_code ec;
    auto st = fs::symlink_status(path, ec);
    if (ec) {
        // Absence can arrive as this error or as the not_found type below; both count as success.
        if (ec == std::errc::no_such_file_or_directory) return "";
        return fmt::format("Could not delete {}: {}", path.string(), io_error_text(ec));
    }
    if (st.type() == fs::file_type::not_found) return "";
    if (auto fe = file_fault("remove", path)) return fmt::format("Could not delete {}: {}", path.string(), io_error_text(fe));
    // A link to a folder goes to plain remove, which deletes the link and leaves its target alone.
    if (fs::is_directory(st) && !fs::is_symlink(st)) fs::remove_all(path, ec);
    else fs::remove(path, ec);
    if (ec) return fmt::format("Could not delete {}: {}", path.string(), io_error_text(ec));
    return "";
}

void remove_path_if_exists(const fs::path& path) {
    std::string err = try_remove_path_if_exists(path);
    if (!err.empty()) throw AppError(err);
}

std::vector<std::uint8_t> read_file_bytes(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail("Could not read {}: {}", path.string(), io_error_text(errno_code()));
    std::vector<std::uint8_t> out;
    struct stat st {};
    // The size is just a hint for the allocation: reading goes on until read answers 0, so a file
    // that grows or reports size 0 is still read to its end.
    if (::fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(static_cast<std::size_t>(st.st_size));
    std::uint8_t buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            auto ec = errno_code();
            ::close(fd);
            fail("Could not read {}: {}", path.string(), io_error_text(ec));
        }
        if (n == 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    ::close(fd);
    return out;
}

}  // namespace tovrin
