/*
 * Reads PNG bytes into 8-bit RGBA and writes RGB or RGBA pixels as PNG, both in memory through
 * libpng. A PngIo carries the read position, the output vector and the error text between the
 * public functions and libpng's callbacks. Decoding has a fixed order: size check, header,
 * transforms, rows. Each libpng step sets its own jump point and returns false on failure, and the
 * public function then throws with the saved message.
 */
#include "logo/png_codec.hpp"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include "logo/logo_error.hpp"

// libpng reports errors by longjmp. Every function below that calls setjmp keeps only
// trivially destructible locals, and the frames it jumps over are libpng's and the callbacks'
// (which hold nothing to destroy), so no destructor is skipped. C++ objects live in the callers.

namespace tovrin::logo {

namespace {

// Serves libpng as both error pointer and I/O pointer. Reading uses data, size and pos, writing
// only out. Callers declare it before the ReadStruct or WriteStruct, so it outlives them.
struct PngIo {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    std::vector<std::uint8_t>* out = nullptr;
    char message[256] = {};
};

void on_png_error(png_structp png, png_const_charp msg) {
    auto* io = static_cast<PngIo*>(png_get_error_ptr(png));
    // The text is copied because it may lie in a libpng stack frame that the jump discards. Longer
    // messages are cut to 255 characters.
    std::snprintf(io->message, sizeof io->message, "%s", msg ? msg : "unknown error");
    png_longjmp(png, 1);
}

// Replaces libpng's default handler, which prints warnings to stderr.
void on_png_warning(png_structp, png_const_charp) {}

void read_from_memory(png_structp png, png_bytep out, std::size_t n) {
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    // pos never passes size, so the subtraction cannot wrap, whereas pos + n might. With size 100
    // and pos 90, a request for 20 bytes finds 10 and fails.
    if (io->size - io->pos < n) png_error(png, "the file ends before the image data");
    std::memcpy(out, io->data + io->pos, n);
    io->pos += n;
}

// An exception must not travel through libpng's C frames, so it ends here as a false. The caller
// raises the libpng error after the handler is left, so the jump does not cut across a live
// exception.
bool append_bytes(std::vector<std::uint8_t>& out, const std::uint8_t* data, std::size_t n) {
    try {
        out.insert(out.end(), data, data + n);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void write_to_memory(png_structp png, png_bytep data, std::size_t n) {
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    if (!append_bytes(*io->out, data, n)) png_error(png, "out of memory");
}

// Given a null flush function, libpng may fall back to its own, which treats the I/O pointer as a
// FILE.
void flush_nothing(png_structp) {}

class ReadStruct {
public:
    explicit ReadStruct(PngIo& io) {
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, on_png_error, on_png_warning);
        if (png_) info_ = png_create_info_struct(png_);
    }
    ~ReadStruct() {
        if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
    }
    // Two copies would destroy the same libpng structs.
    ReadStruct(const ReadStruct&) = delete;
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

class WriteStruct {
public:
    explicit WriteStruct(PngIo& io) {
        png_ = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, on_png_error, on_png_warning);
        if (png_) info_ = png_create_info_struct(png_);
    }
    ~WriteStruct() {
        if (png_) png_destroy_write_struct(&png_, info_ ? &info_ : nullptr);
    }
    WriteStruct(const WriteStruct&) = delete;
    png_structp png() const { return png_; }
    png_infop info() const { return info_; }

private:
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

bool read_header(png_structp png, png_infop info, PngIo* io) {
    // Set anew in each step, because a jump point is valid only while the function that set it is
    // still running.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_read_fn(png, io, read_from_memory);
    // Let any width through to our own check, which names the limit.
    png_set_user_limits(png, 0x7fffffffU, 0x7fffffffU);
    png_set_chunk_malloc_max(png, kDecoderMemoryLimit);
    png_read_info(png, info);
    return true;
}

// Sets the transforms that make every input 8-bit RGBA; answers the resulting row size and
// whether the source is known to be fully opaque.
bool set_rgba_transforms(png_structp png, png_infop info, std::size_t* row_bytes, bool* known_opaque) {
    if (setjmp(png_jmpbuf(png))) return false;
    const int bit_depth = png_get_bit_depth(png, info);
    const int color_type = png_get_color_type(png, info);
    const bool has_trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (bit_depth == 16) png_set_scale_16(png);
    if (color_type == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    // Low depths are stretched to the full range: the value 2 of a 2-bit grey becomes 170.
    if (color_type == PNG_COLOR_TYPE_GRAY && bit_depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (has_trns) png_set_tRNS_to_alpha(png);
    if (color_type == PNG_COLOR_TYPE_GRAY || color_type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    const bool has_alpha_channel = (color_type & PNG_COLOR_MASK_ALPHA) != 0;
    // The fourth byte comes from exactly one source: an alpha channel, the tRNS chunk or this
    // constant filler.
    if (!has_alpha_channel && !has_trns) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Lets png_read_image run all passes of an interlaced file. Like the transforms above, it must
    // be set before png_read_update_info.
    png_set_interlace_handling(png);
    // The row size below reflects the transforms only after this call: 100 pixels then report 400
    // bytes.
    png_read_update_info(png, info);
    *row_bytes = png_get_rowbytes(png, info);
    *known_opaque = !has_alpha_channel && !has_trns;
    return true;
}

bool read_rows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    return true;
}

bool write_image(png_structp png, png_infop info, PngIo* io, std::uint32_t width, std::uint32_t height,
                 int color_type, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_write_fn(png, io, write_to_memory, flush_nothing);
    png_set_IHDR(png, info, width, height, 8, color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

std::uint32_t big_endian_u32(const std::uint8_t* p) {
    // Widening before the shift keeps a high first byte out of the sign bit of an int. The bytes
    // 0, 0, 32, 0 give 8192.
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The header chunk comes first in every PNG: when it is intact its size is checked here, before
// libpng reads whatever ancillary chunks precede the image data. A damaged one is left to libpng.
void check_header_size(std::span<const std::uint8_t> bytes) {
    // 33 bytes are the 8-byte signature, the length and type of 4 bytes each, 13 bytes of data and
    // a 4-byte checksum. This puts the width at offset 16, the height at 20 and the checksum at
    // 29.
    if (bytes.size() < 33 || big_endian_u32(bytes.data() + 8) != 13 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        return;
    // A PNG checksum covers type and data but not the length, hence 4 + 13 = 17 bytes from offset
    // 12.
    if (crc32(0, bytes.data() + 12, 17) != big_endian_u32(bytes.data() + 29)) return;
    if (big_endian_u32(bytes.data() + 16) > kMaxLogoSide || big_endian_u32(bytes.data() + 20) > kMaxLogoSide)
        fail_logo(LogoError::TooManyPixels);
}

}  // namespace

RgbaImage decode_png(std::span<const std::uint8_t> bytes) {
    check_header_size(bytes);
    PngIo io;
    io.data = bytes.data();
    io.size = bytes.size();
    ReadStruct rs(io);
    if (!rs.png() || !rs.info()) fail_logo(LogoError::Decode, "out of memory");
    if (!read_header(rs.png(), rs.info(), &io)) fail_logo(LogoError::Decode, io.message);

    const std::uint32_t width = png_get_image_width(rs.png(), rs.info());
    const std::uint32_t height = png_get_image_height(rs.png(), rs.info());
    // Holds the limit for headers that check_header_size passed over as well.
    if (width > kMaxLogoSide || height > kMaxLogoSide) fail_logo(LogoError::TooManyPixels);

    std::size_t row_bytes = 0;
    bool known_opaque = false;
    if (!set_rgba_transforms(rs.png(), rs.info(), &row_bytes, &known_opaque))
        fail_logo(LogoError::Decode, io.message);
    // libpng writes row_bytes into each row of the image, so any other size would not match the
    // rows allocated below.
    if (row_bytes != static_cast<std::size_t>(width) * 4) fail_logo(LogoError::Decode, "unexpected pixel layout");

    RgbaImage img = allocate_rgba(width, height);
    img.known_opaque = known_opaque;
    std::vector<png_bytep> rows(height);
    for (std::uint32_t y = 0; y < height; ++y) rows[y] = img.row(y);
    if (!read_rows(rs.png(), rows.data())) fail_logo(LogoError::Decode, io.message);
    return img;
}

std::vector<std::uint8_t> encode_png(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                                     int channels) {
    std::vector<std::uint8_t> out;
    PngIo io;
    io.out = &out;
    WriteStruct ws(io);
    if (!ws.png() || !ws.info()) fail_logo(LogoError::Encode, "out of memory");
    std::vector<png_bytep> rows(height);
    const std::size_t stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
    // Rows must be packed without padding. The cast only satisfies libpng's signature; writing
    // does not change the pixels.
    for (std::uint32_t y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(pixels + stride * y);
    // Any channel count but 4 is written as RGB, so callers must pass 3 or 4.
    const int color_type = channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    if (!write_image(ws.png(), ws.info(), &io, width, height, color_type, rows.data()))
        fail_logo(LogoError::Encode, io.message);
    return out;
}

}  // namespace tovrin::logo
