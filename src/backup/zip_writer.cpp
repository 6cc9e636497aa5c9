/*
 * Streams named entries into a zip archive on a descriptor, keeping only an output buffer,
 * compressor state and one small record per entry in memory. All output passes through the buffer:
 * offset_ counts every byte accepted, flushed_ those already handed to the descriptor, and the
 * difference is what the buffer holds. An entry's header goes out first with zeros for its CRC and
 * sizes, the data follows, and closing the entry goes back to patch them. The records then supply
 * the central directory, so the archive is complete only after finish() has returned.
 */
#include "backup/zip_writer.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <fmt/format.h>

namespace tovrin::backup {

namespace {

constexpr std::uint32_t kLocalHeaderSig = 0x04034b50;
constexpr std::uint32_t kCentralHeaderSig = 0x02014b50;
constexpr std::uint32_t kEndSig = 0x06054b50;
constexpr std::uint32_t kZip64EndSig = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSig = 0x07064b50;
constexpr std::uint16_t kVersionNeeded = 45;           // ZIP64
constexpr std::uint16_t kVersionMadeBy = (3 << 8) | 45;  // Unix, 4.5
constexpr std::uint16_t kDosTime = 0x0000;             // 00:00:00
// Packed as (year - 1980) << 9 | month << 5 | day, here 1 << 5 | 1 = 33. Month and day count from
// 1, so a plain zero would be no valid date.
constexpr std::uint16_t kDosDate = 0x0021;             // 1980-01-01
constexpr std::uint16_t kUtf8Flag = 1u << 11;
// In a zip header a field of all ones means "look in the ZIP64 field", so a value equal to the
// limit must move there too; hence the >= tests in finish().
constexpr std::uint32_t kMax32 = 0xFFFFFFFFu;
constexpr std::uint16_t kMax16 = 0xFFFFu;
constexpr std::size_t kBufferSize = 1u << 20;

// Builds records byte by byte, low byte first, so host byte order and struct padding play no part:
// u32(0x04034b50) gives 50 4b 03 04.
class Bytes {
public:
    void u16(std::uint16_t v) {
        b_.push_back(static_cast<unsigned char>(v));
        b_.push_back(static_cast<unsigned char>(v >> 8));
    }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b_.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    void u64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) b_.push_back(static_cast<unsigned char>(v >> (8 * i)));
    }
    void text(std::string_view s) { b_.insert(b_.end(), s.begin(), s.end()); }
    const unsigned char* data() const { return b_.data(); }
    std::size_t size() const { return b_.size(); }

private:
    std::vector<unsigned char> b_;
};

// Plain ASCII names need no flag; one byte from 0x80 up sets bit 11, which declares the name as
// UTF-8. The loop variable is unsigned because a signed char would never reach 0x80.
std::uint16_t name_flags(std::string_view name) {
    for (unsigned char c : name) {
        if (c >= 0x80) return kUtf8Flag;
    }
    return 0;
}

[[noreturn]] void os_failure(const char* what) {
    // Saved first, since the calls that build the message may change errno.
    int e = errno;
    throw ZipWriteError(fmt::format("{}: {} (os error {})", what, std::strerror(e), e));
}

}  // namespace

ZipWriter::ZipWriter(int fd) : fd_(fd) { buf_.reserve(kBufferSize); }

ZipWriter::~ZipWriter() {
    if (zinit_) deflateEnd(&z_);
}

// Handles short writes by advancing and counting each part, so flushed_ stays equal to the
// descriptor's position even if a later part fails.
void ZipWriter::flush_buffer() {
    const unsigned char* p = buf_.data();
    std::size_t left = buf_.size();
    while (left > 0) {
        ssize_t n = ::write(fd_, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            os_failure("write failed");
        }
        p += n;
        left -= static_cast<std::size_t>(n);
        flushed_ += static_cast<std::uint64_t>(n);
    }
    buf_.clear();
}

// Flushes as soon as the buffer is full, so there is room on each pass and the buffer never
// outgrows its reserved capacity.
void ZipWriter::emit(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        std::size_t room = kBufferSize - buf_.size();
        std::size_t n = size < room ? size : room;
        buf_.insert(buf_.end(), p, p + n);
        p += n;
        size -= n;
        offset_ += n;
        if (buf_.size() == kBufferSize) flush_buffer();
    }
}

// Overwrites bytes already emitted without moving offset_. A range still wholly in the buffer is
// changed in memory. One that straddles the border, say 16 bytes at 1048570 with flushed_ at
// 1048576, forces a flush first, so that the whole range can be rewritten in the file.
void ZipWriter::patch(std::uint64_t at, const void* data, std::size_t size) {
    if (at >= flushed_) {
        std::memcpy(buf_.data() + (at - flushed_), data, size);
        return;
    }
    if (at + size > flushed_) flush_buffer();
    const auto* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        // pwrite leaves the descriptor's position alone, so the next flush still appends at the
        // end.
        ssize_t n = ::pwrite(fd_, p, size, static_cast<off_t>(at));
        if (n < 0) {
            if (errno == EINTR) continue;
            os_failure("write failed");
        }
        p += n;
        size -= static_cast<std::size_t>(n);
        at += static_cast<std::uint64_t>(n);
    }
}

void ZipWriter::start_entry(std::string_view name, ZipEntryOptions options) {
    if (finished_) throw ZipWriteError("the archive is already finished");
    // The previous entry is closed before the new name and level are checked, so a refused entry
    // leaves none open.
    if (in_entry_) end_entry();
    if (name.empty()) throw ZipWriteError("an entry needs a name");
    if (name.size() > kMax16) throw ZipWriteError(fmt::format("the entry name is too long ({} bytes)", name.size()));
    if (options.method == ZipMethod::Deflate) {
        int level = options.level;
        if (level < 0 || level > 9) throw ZipWriteError(fmt::format("unsupported compression level {}", level));
        if (!zinit_) {
            // Negative window bits select raw deflate data without zlib's own header and checksum,
            // as zip requires. The stream is then reused for later entries.
            if (deflateInit2(&z_, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
                throw ZipWriteError("could not start the compressor");
            }
            zinit_ = true;
            zout_.resize(1u << 17);
        } else if (deflateReset(&z_) != Z_OK || deflateParams(&z_, level, Z_DEFAULT_STRATEGY) != Z_OK) {
            throw ZipWriteError("could not reset the compressor");
        }
    }

    Entry e;
    e.name = std::string(name);
    e.method = options.method;
    e.crc = static_cast<std::uint32_t>(crc32(0L, Z_NULL, 0));
    // Taken before the header is emitted, because both patches and the central directory refer to
    // the header's first byte.
    e.header_offset = offset_;
    e.unix_mode = options.unix_mode;

    Bytes h;
    h.u32(kLocalHeaderSig);
    h.u16(kVersionNeeded);
    h.u16(name_flags(name));
    h.u16(static_cast<std::uint16_t>(options.method));
    h.u16(kDosTime);
    h.u16(kDosDate);
    h.u32(0);       // CRC-32, patched at the end of the entry
    h.u32(kMax32);  // sizes live in the ZIP64 extra field
    h.u32(kMax32);
    h.u16(static_cast<std::uint16_t>(name.size()));
    // Extra field length: 2 bytes of id, 2 of length and two 8-byte sizes.
    h.u16(20);
    h.text(name);
    h.u16(0x0001);  // ZIP64 extended information
    h.u16(16);
    h.u64(0);  // uncompressed size, patched
    h.u64(0);  // compressed size, patched
    emit(h.data(), h.size());

    entries_.push_back(std::move(e));
    in_entry_ = true;
}

// Feeds one piece to the compressor and emits whatever comes out. The compressor may hold data
// back, so the compressed count grows only by bytes really produced.
void ZipWriter::deflate_chunk(const unsigned char* data, std::size_t size, int flush) {
    Entry& e = entries_.back();
    z_.next_in = const_cast<unsigned char*>(data);
    z_.avail_in = static_cast<uInt>(size);
    for (;;) {
        z_.next_out = zout_.data();
        z_.avail_out = static_cast<uInt>(zout_.size());
        int rc = deflate(&z_, flush);
        if (rc == Z_STREAM_ERROR) throw ZipWriteError("the compressor failed");
        std::size_t produced = zout_.size() - z_.avail_out;
        if (produced > 0) {
            emit(zout_.data(), produced);
            e.compressed += produced;
        }
        // Finishing runs until zlib reports the stream's end. Otherwise the input must be used up
        // and the output buffer not full, as a full one may mean more output is waiting.
        if (flush == Z_FINISH) {
            if (rc == Z_STREAM_END) break;
        } else if (z_.avail_in == 0 && z_.avail_out != 0) {
            break;
        }
    }
}

void ZipWriter::write(const void* data, std::size_t size) {
    if (!in_entry_) throw ZipWriteError("no entry is open");
    Entry& e = entries_.back();
    const auto* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        // zlib counts in 32-bit units.
        std::size_t n = size < (1u << 30) ? size : (1u << 30);
        // The CRC and the uncompressed size cover the plain bytes, whichever method stores them.
        e.crc = static_cast<std::uint32_t>(crc32_z(e.crc, p, n));
        e.uncompressed += n;
        if (e.method == ZipMethod::Deflate) {
            deflate_chunk(p, n, Z_NO_FLUSH);
        } else {
            emit(p, n);
            e.compressed += n;
        }
        p += n;
        size -= n;
    }
}

void ZipWriter::end_entry() {
    Entry& e = entries_.back();
    // Must precede the patches: the compressor's last bytes still add to the compressed size.
    if (e.method == ZipMethod::Deflate) deflate_chunk(nullptr, 0, Z_FINISH);
    in_entry_ = false;
    Bytes crc;
    crc.u32(e.crc);
    // The CRC follows 4 bytes of signature and five 2-byte fields, so it sits at 14.
    patch(e.header_offset + 14, crc.data(), crc.size());
    Bytes sizes;
    sizes.u64(e.uncompressed);
    sizes.u64(e.compressed);
    // Skips the 30 fixed bytes, the name and the extra field's 4-byte head. For "a.txt" the sizes
    // start 39 bytes into the entry.
    patch(e.header_offset + 30 + e.name.size() + 4, sizes.data(), sizes.size());
}

void ZipWriter::finish() {
    if (finished_) throw ZipWriteError("the archive is already finished");
    if (in_entry_) end_entry();
    // Read after the last entry is closed, since closing may emit more data.
    const std::uint64_t cd_start = offset_;
    for (const Entry& e : entries_) {
        Bytes extra;
        bool big_u = e.uncompressed >= kMax32;
        bool big_c = e.compressed >= kMax32;
        bool big_o = e.header_offset >= kMax32;
        if (big_u || big_c || big_o) {
            Bytes fields;
            // Only fields that overflow are listed, in this fixed order, because a reader matches
            // them to the all-ones fields of the central header.
            if (big_u) fields.u64(e.uncompressed);
            if (big_c) fields.u64(e.compressed);
            if (big_o) fields.u64(e.header_offset);
            extra.u16(0x0001);
            extra.u16(static_cast<std::uint16_t>(fields.size()));
            extra.text(std::string_view(reinterpret_cast<const char*>(fields.data()), fields.size()));
        }
        Bytes h;
        h.u32(kCentralHeaderSig);
        h.u16(kVersionMadeBy);
        h.u16(kVersionNeeded);
        h.u16(name_flags(e.name));
        h.u16(static_cast<std::uint16_t>(e.method));
        h.u16(kDosTime);
        h.u16(kDosDate);
        h.u32(e.crc);
        h.u32(big_c ? kMax32 : static_cast<std::uint32_t>(e.compressed));
        h.u32(big_u ? kMax32 : static_cast<std::uint32_t>(e.uncompressed));
        h.u16(static_cast<std::uint16_t>(e.name.size()));
        h.u16(static_cast<std::uint16_t>(extra.size()));
        h.u16(0);  // comment
        h.u16(0);  // disk
        h.u16(0);  // internal attributes
        // The upper half holds the Unix mode: 0100644 is 0x81A4, giving 0x81A40000.
        h.u32(e.unix_mode << 16);
        h.u32(big_o ? kMax32 : static_cast<std::uint32_t>(e.header_offset));
        h.text(e.name);
        emit(h.data(), h.size());
        emit(extra.data(), extra.size());
    }
    const std::uint64_t cd_size = offset_ - cd_start;
    const std::uint64_t count = entries_.size();
    if (count >= kMax16 || cd_size >= kMax32 || cd_start >= kMax32) {
        const std::uint64_t z64_start = offset_;
        Bytes r;
        r.u32(kZip64EndSig);
        // Counts the record's bytes after this field: 2 + 2 + 4 + 4 + 4 * 8 = 44.
        r.u64(44);
        r.u16(kVersionMadeBy);
        r.u16(kVersionNeeded);
        r.u32(0);
        r.u32(0);
        r.u64(count);
        r.u64(count);
        r.u64(cd_size);
        r.u64(cd_start);
        r.u32(kZip64LocatorSig);
        r.u32(0);
        r.u64(z64_start);
        r.u32(1);
        emit(r.data(), r.size());
    }
    Bytes end;
    end.u32(kEndSig);
    end.u16(0);
    end.u16(0);
    end.u16(count >= kMax16 ? kMax16 : static_cast<std::uint16_t>(count));
    end.u16(count >= kMax16 ? kMax16 : static_cast<std::uint16_t>(count));
    end.u32(cd_size >= kMax32 ? kMax32 : static_cast<std::uint32_t>(cd_size));
    end.u32(cd_start >= kMax32 ? kMax32 : static_cast<std::uint32_t>(cd_start));
    end.u16(0);  // no comment
    emit(end.data(), end.size());
    // Pushes out the buffered tail; syncing and closing the descriptor stay with the caller.
    flush_buffer();
    finished_ = true;
}

}  // namespace tovrin::backup
