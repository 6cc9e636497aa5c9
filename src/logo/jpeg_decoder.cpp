/*
 * Decodes a JPEG held in memory into 8-bit RGBA through libjpeg. Three steps run in a fixed order
 * on one Decompressor: header, start, rows. Each sets its own jump point and returns false once
 * the error handler has jumped back, and decode_jpeg turns that into a thrown error. CMYK and YCCK
 * files come out of the library as four ink bytes per pixel and are converted in place at the end.
 */
#include "logo/jpeg_decoder.hpp"

#include <csetjmp>
#include <cstdio>
#include <cstring>

// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

#include "logo/logo_error.hpp"

// libjpeg's default error exit ends the process; ours jumps back with the formatted message.
// The functions that call setjmp hold only trivially destructible locals.

namespace tovrin::logo {

namespace {

// The library sees only pub, which must stay the first member: on_error_exit casts its address
// back to the whole struct.
struct JpegErrors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void on_error_exit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<JpegErrors*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

void on_output_message(j_common_ptr) {}

class Decompressor {
public:
    Decompressor() {
        // The destructor runs even when creation failed; jpeg_destroy_decompress does nothing more
        // than mark the struct while its mem pointer is null.
        std::memset(&cinfo, 0, sizeof cinfo);
        std::memset(&errors, 0, sizeof errors);
        cinfo.err = jpeg_std_error(&errors.pub);
        errors.pub.error_exit = on_error_exit;
        errors.pub.output_message = on_output_message;
    }
    ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
    // A copy would keep an err pointer into the other object's errors member.
    Decompressor(const Decompressor&) = delete;

    jpeg_decompress_struct cinfo;
    JpegErrors errors;
};

bool read_header(Decompressor* d, const std::uint8_t* data, std::size_t size) {
    if (setjmp(d->errors.jump)) return false;
    jpeg_create_decompress(&d->cinfo);
    d->cinfo.mem->max_memory_to_use = static_cast<long>(kDecoderMemoryLimit);
    jpeg_mem_src(&d->cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&d->cinfo, TRUE);
    return true;
}

bool start(Decompressor* d) {
    if (setjmp(d->errors.jump)) return false;
    const J_COLOR_SPACE in = d->cinfo.jpeg_color_space;
    // libjpeg turns YCCK into CMYK but has no conversion from CMYK to RGB, so both take the detour
    // through cmyk_to_rgba.
    d->cinfo.out_color_space = (in == JCS_CMYK || in == JCS_YCCK) ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(&d->cinfo);
    return true;
}

bool read_rows(Decompressor* d, RgbaImage* img) {
    if (setjmp(d->errors.jump)) return false;
    while (d->cinfo.output_scanline < d->cinfo.output_height) {
        JSAMPROW row = img->row(d->cinfo.output_scanline);
        if (jpeg_read_scanlines(&d->cinfo, &row, 1) != 1) {
            std::snprintf(d->errors.message, sizeof d->errors.message, "the decoder stopped early");
            return false;
        }
    }
    return true;
}

// CMYK rows as four bytes per pixel become RGBA in place. Files with an Adobe marker (and every
// YCCK file) store the inks inverted.
void cmyk_to_rgba(RgbaImage& img, bool inverted) {
    std::uint8_t* p = img.pixels.get();
    const std::size_t n = static_cast<std::size_t>(img.width) * img.height;
    for (std::size_t i = 0; i < n; ++i, p += 4) {
        unsigned c = p[0], m = p[1], y = p[2], k = p[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        // Here 255 means no ink, so the product is the light left: c = 200 and k = 128 give (25600
        // + 127) / 255 = 100.
        p[0] = static_cast<std::uint8_t>((c * k + 127) / 255);
        p[1] = static_cast<std::uint8_t>((m * k + 127) / 255);
        p[2] = static_cast<std::uint8_t>((y * k + 127) / 255);
        p[3] = 255;
    }
}

}  // namespace

RgbaImage decode_jpeg(std::span<const std::uint8_t> bytes) {
    Decompressor d;
    if (!read_header(&d, bytes.data(), bytes.size())) fail_logo(LogoError::Decode, d.errors.message);
    const std::uint32_t width = d.cinfo.image_width;
    const std::uint32_t height = d.cinfo.image_height;
    if (width > kMaxLogoSide || height > kMaxLogoSide) fail_logo(LogoError::TooManyPixels);
    if (!start(&d)) fail_logo(LogoError::Decode, d.errors.message);
    // read_rows lets the library write straight into the image's rows, so a row must be exactly
    // width * 4 bytes.
    if (d.cinfo.output_width != width || d.cinfo.output_height != height || d.cinfo.output_components != 4)
        fail_logo(LogoError::Decode, "unexpected pixel layout");

    RgbaImage img = allocate_rgba(width, height);
    img.known_opaque = true;
    if (!read_rows(&d, &img)) fail_logo(LogoError::Decode, d.errors.message);
    if (d.cinfo.out_color_space == JCS_CMYK) cmyk_to_rgba(img, d.cinfo.saw_Adobe_marker != 0);
    return img;
}

}  // namespace tovrin::logo
