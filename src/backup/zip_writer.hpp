#pragma once
// A streaming zip writer over zlib for the backup file: entries are written one after the
// other in chunks, never held whole. Every local header carries a ZIP64 extra field with both
// sizes, which are patched in once the entry is complete; a ZIP64 end record follows the
// central directory when the counts or offsets need it. Every entry carries the stamp
// 1980-01-01 00:00:00 and the attributes of a regular file (0100644).
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <zlib.h>

namespace tovrin::backup {

// A failure of the writer; its text is the writer's own description.
class ZipWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class ZipMethod : std::uint16_t { Stored = 0, Deflate = 8 };

struct ZipEntryOptions {
    ZipMethod method = ZipMethod::Stored;
    int level = 6;                   // Deflate only
    std::uint32_t unix_mode = 0100644;  // a regular file without stated permissions
};

class ZipWriter {
public:
    // Writes to an open, seekable descriptor positioned at 0; does not own it.
    explicit ZipWriter(int fd);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    // Ends the entry in progress, if any, and starts a new one.
    void start_entry(std::string_view name, ZipEntryOptions options);
    // Adds uncompressed bytes to the entry in progress.
    void write(const void* data, std::size_t size);
    // Ends the entry in progress and writes the central directory and the end records.
    void finish();

    std::uint64_t bytes_written() const { return offset_; }

private:
    struct Entry {
        std::string name;
        ZipMethod method;
        std::uint32_t crc = 0;
        std::uint64_t compressed = 0;
        std::uint64_t uncompressed = 0;
        std::uint64_t header_offset = 0;
        std::uint32_t unix_mode = 0100644;
    };

    void end_entry();
    void emit(const void* data, std::size_t size);
    void flush_buffer();
    void patch(std::uint64_t at, const void* data, std::size_t size);
    void deflate_chunk(const unsigned char* data, std::size_t size, int flush);

    int fd_;
    std::vector<unsigned char> buf_;  // pending output
    std::uint64_t flushed_ = 0;       // bytes already handed to the descriptor
    std::uint64_t offset_ = 0;        // bytes written in all (flushed + pending)
    std::vector<Entry> entries_;
    bool in_entry_ = false;
    bool finished_ = false;
    bool zinit_ = false;
    z_stream z_{};
    std::vector<unsigned char> zout_;
};

}  // namespace tovrin::backup
