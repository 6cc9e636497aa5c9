/*
 * Reads files in chunks, either to collect their bytes or to check them against an expected size
 * and SHA-256. Both public functions hold the descriptor in an Fd, which closes it on each return
 * path, and pass a callback to read_chunks. The check hashes as it reads, so it does not hold the
 * whole file in memory.
 */
#include "util/content_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "util/digest.hpp"

namespace tovrin {

namespace {

// Call this directly after the failing system call, before another call can change errno.
std::error_code last_error() { return std::error_code(errno, std::generic_category()); }

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Reads until the end, feeding each chunk to `sink`.
template <typename Sink>
std::error_code read_chunks(int fd, Sink&& sink) {
    std::vector<std::uint8_t> buf(1 << 20);
    for (;;) {
        ssize_t n = ::read(fd, buf.data(), buf.size());
        if (n < 0) {
            // A signal interrupted the read before any data arrived, so it is simply repeated.
            if (errno == EINTR) continue;
            return last_error();
        }
        if (n == 0) return {};
        sink(buf.data(), static_cast<std::size_t>(n));
    }
}

}  // namespace

std::error_code read_whole_file(const std::filesystem::path& path, std::vector<std::uint8_t>& out) {
    out.clear();
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return last_error();
    struct stat st {};
    // The size only saves regrowth of the vector; reading goes on to the real end of the file.
    if (::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode)) out.reserve(static_cast<std::size_t>(st.st_size));
    auto ec = read_chunks(fd.get(), [&](const std::uint8_t* p, std::size_t n) { out.insert(out.end(), p, p + n); });
    if (ec) out.clear();
    return ec;
}

bool content_file_matches(const std::filesystem::path& path, std::uint64_t size, std::string_view sha256_hex) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return false;
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    // A wrong size settles the answer without hashing anything.
    if (static_cast<std::uint64_t>(st.st_size) != size) return false;
    Sha256 h;
    std::uint64_t seen = 0;
    auto ec = read_chunks(fd.get(), [&](const std::uint8_t* p, std::size_t n) {
        h.update(p, n);
        seen += n;
    });
    // The bytes are counted again because the file may change between fstat and the last read. The
    // digest is compared as text, so letter case matters.
    return !ec && seen == size && h.hex_digest() == sha256_hex;
}

}  // namespace tovrin
