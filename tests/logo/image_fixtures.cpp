/*
 * Builds encoded images in memory for the decoder tests. TestImage holds plain pixels; png_rgba,
 * jpeg_of and webp_lossless turn them into files, with png_rgba packing rows and handing them to
 * png_raw. png_raw can also be called directly for layouts that TestImage cannot express, and
 * png_header_only writes its bytes by hand, without libpng. Library failures become
 * std::runtime_error, so a fixture that cannot be built fails its test with a message.
 */
#include "logo/image_fixtures.hpp"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include <jpeglib.h>
#include <webp/encode.h>
#include <zlib.h>

namespace tovrin::test {

// The cast comes before the multiplication so that large sizes are not computed in 32 bits.
TestImage::TestImage(std::uint32_t w, std::uint32_t h, Px fill) : width(w), height(h), px(static_cast<std::size_t>(w) * h, fill) {}

// Nothing is clipped: the rectangle must lie inside the image, because an x beyond the width would
// index into the next row. A zero width or height draws nothing.
void TestImage::fill_rect(std::uint32_t x0, std::uint32_t y0, std::uint32_t w, std::uint32_t h, Px c) {
    for (std::uint32_t y = y0; y < y0 + h; ++y)
        for (std::uint32_t x = x0; x < x0 + w; ++x) at(x, y) = c;
}

namespace {

// libpng delivers the file in many pieces, so each is appended to the buffer registered through
// png_set_write_fn.
void png_write_cb(png_structp png, png_bytep data, std::size_t n) {
    auto* out = static_cast<ImageBytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
// There is nothing to flush in a memory buffer; the function stands in for libpng's stdio default.
void png_flush_cb(png_structp) {}
// libpng requires its error handler not to return, and throwing meets that.
void png_error_cb(png_structp, png_const_charp msg) { throw std::runtime_error(msg); }
void png_warning_cb(png_structp, png_const_charp) {}

}  // namespace

// The test writer lets libpng errors unwind as exceptions; every input here is well formed.
ImageBytes png_raw(std::uint32_t width, std::uint32_t height, int color_type, int bit_depth,
                   const std::vector<std::vector<std::uint8_t>>& rows, const std::vector<std::uint8_t>& palette,
                   const std::vector<std::uint8_t>& trns, bool interlaced) {
    ImageBytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_error_cb, png_warning_cb);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, png_write_cb, png_flush_cb);
    png_set_IHDR(png, info, width, height, bit_depth, color_type, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::vector<png_color> pal;
    // Takes whole RGB triples; one or two leftover bytes at the end are dropped, so 7 bytes give 2
    // colours.
    for (std::size_t i = 0; i + 2 < palette.size(); i += 3) pal.push_back({palette[i], palette[i + 1], palette[i + 2]});
    if (!pal.empty()) png_set_PLTE(png, info, pal.data(), static_cast<int>(pal.size()));
    png_color_16 trans_colour{};
    if (!trns.empty()) {
        // tRNS means different things by colour type. For a palette it is a list of alphas, which
        // may be shorter than the palette: {255, 128} leaves a third entry opaque. For grey and
        // RGB it is one colour to treat as transparent, so the last branch needs three values.
        if (color_type == PNG_COLOR_TYPE_PALETTE) {
            png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
        } else if (color_type == PNG_COLOR_TYPE_GRAY) {
            trans_colour.gray = trns[0];
            png_set_tRNS(png, info, nullptr, 0, &trans_colour);
        } else {
            trans_colour.red = trns[0];
            trans_colour.green = trns[1];
            trans_colour.blue = trns[2];
            png_set_tRNS(png, info, nullptr, 0, &trans_colour);
        }
    }
    png_write_info(png, info);
    std::vector<png_bytep> row_ptrs;
    // The cast is there because libpng takes non-const row pointers. Neither the row count nor the
    // row lengths are checked here: the caller must supply `height` rows, each with the full
    // packed width.
    for (const auto& r : rows) row_ptrs.push_back(const_cast<png_bytep>(r.data()));
    // Writes all seven passes by itself when the image is interlaced, so the caller's rows stay in
    // normal order.
    png_write_image(png, row_ptrs.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Without alpha the fourth channel is dropped, not blended, so a transparent pixel is written in
// its plain colour.
ImageBytes png_rgba(const TestImage& img, bool with_alpha) {
    std::vector<std::vector<std::uint8_t>> rows(img.height);
    for (std::uint32_t y = 0; y < img.height; ++y) {
        auto& r = rows[y];
        r.reserve(img.width * 4);
        for (std::uint32_t x = 0; x < img.width; ++x) {
            const Px p = img.at(x, y);
            r.push_back(p.r);
            r.push_back(p.g);
            r.push_back(p.b);
            if (with_alpha) r.push_back(p.a);
        }
    }
    return png_raw(img.width, img.height, with_alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, 8, rows);
}

namespace {
// PNG integers are stored high byte first: 8193 becomes 00 00 20 01.
void put_u32(ImageBytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 24));
    out.push_back(static_cast<std::uint8_t>(v >> 16));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}
}  // namespace

ImageBytes png_header_only(std::uint32_t width, std::uint32_t height) {
    ImageBytes out = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    // The length field covers the data alone: 4 + 4 bytes of size and the 5 settings bytes.
    put_u32(out, 13);
    const std::size_t type_at = out.size();
    for (char c : std::string("IHDR")) out.push_back(static_cast<std::uint8_t>(c));
    put_u32(out, width);
    put_u32(out, height);
    out.insert(out.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, no interlace
    // A chunk's checksum covers its type and data but not its length, hence the start at type_at
    // and 4 + 13 = 17 bytes. It must be right, or a reader would reject the chunk before looking
    // at the size.
    const auto crc = crc32(0, out.data() + type_at, 17);
    put_u32(out, static_cast<std::uint32_t>(crc));
    return out;
}

namespace {

struct JpegErr {
    jpeg_error_mgr pub;
};
// Replaces libjpeg's handler that exits the process. It must not return, because the library
// assumes that control has left it.
void jpeg_fail(j_common_ptr cinfo) {
    char msg[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, msg);
    throw std::runtime_error(msg);
}

}  // namespace

ImageBytes jpeg_of(const TestImage& img, JpegColour colour, int quality) {
    jpeg_compress_struct cinfo;
    JpegErr err;
    // jpeg_std_error fills in every handler, so the replacement for error_exit has to come after
    // it.
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = jpeg_fail;
    jpeg_create_compress(&cinfo);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    // Starting from a null pointer makes libjpeg allocate the buffer with malloc and enlarge it as
    // needed; the caller then owns it, which is why it is released with free.
    jpeg_mem_dest(&cinfo, &mem, &size);
    cinfo.image_width = img.width;
    cinfo.image_height = img.height;
    int comps = 3;
    switch (colour) {
        case JpegColour::Rgb:
            cinfo.in_color_space = JCS_RGB;
            break;
        case JpegColour::Grey:
            cinfo.in_color_space = JCS_GRAYSCALE;
            comps = 1;
            break;
        case JpegColour::CmykAdobe:
        case JpegColour::CmykPlain:
            cinfo.in_color_space = JCS_CMYK;
            comps = 4;
            break;
    }
    cinfo.input_components = comps;
    // Derives its settings from in_color_space, which must therefore be set already. It also
    // resets the quality and colour choices, so those follow it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    if (colour == JpegColour::CmykAdobe || colour == JpegColour::CmykPlain) {
        jpeg_set_colorspace(&cinfo, JCS_CMYK);
        // jpeg_set_colorspace turns the Adobe marker on for CMYK, so the flag is decided after
        // that call.
        cinfo.write_Adobe_marker = colour == JpegColour::CmykAdobe;
    }
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(img.width) * comps);
    while (cinfo.next_scanline < cinfo.image_height) {
        // jpeg_write_scanlines advances next_scanline, which both ends the loop and selects the
        // source row.
        const std::uint32_t y = cinfo.next_scanline;
        for (std::uint32_t x = 0; x < img.width; ++x) {
            const Px p = img.at(x, y);
            std::uint8_t* d = &row[static_cast<std::size_t>(x) * comps];
            if (colour == JpegColour::Rgb) {
                d[0] = p.r, d[1] = p.g, d[2] = p.b;
            } else if (colour == JpegColour::Grey) {
                d[0] = p.g;
            } else if (colour == JpegColour::CmykAdobe) {  // inverted inks, as Adobe writes them
                // Inverted, 255 means no ink. Red 200 is stored as 200, which stands for 55 of
                // cyan, and the last channel's 255 means no black.
                d[0] = p.r, d[1] = p.g, d[2] = p.b, d[3] = 255;
            } else {  // ink amounts as they are, no black
                d[0] = static_cast<std::uint8_t>(255 - p.r), d[1] = static_cast<std::uint8_t>(255 - p.g);
                d[2] = static_cast<std::uint8_t>(255 - p.b), d[3] = 0;
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    // The final bytes and the final values of mem and size are in place after this call, so the
    // copy must wait for it and be made before the free.
    jpeg_finish_compress(&cinfo);
    ImageBytes out(mem, mem + size);
    jpeg_destroy_compress(&cinfo);
    std::free(mem);
    return out;
}

ImageBytes webp_lossless(const TestImage& img) {
    std::vector<std::uint8_t> rgba;
    rgba.reserve(img.px.size() * 4);
    for (const Px& p : img.px) rgba.insert(rgba.end(), {p.r, p.g, p.b, p.a});
    std::uint8_t* out = nullptr;
    // The stride of width * 4 matches the tightly packed copy made above. A result of 0 bytes
    // signals failure.
    const std::size_t n = WebPEncodeLosslessRGBA(rgba.data(), static_cast<int>(img.width), static_cast<int>(img.height),
                                                 static_cast<int>(img.width * 4), &out);
    if (n == 0) throw std::runtime_error("WebP encoding failed");
    ImageBytes bytes(out, out + n);
    // The output was allocated by libwebp and goes back through its own release function, after
    // being copied.
    WebPFree(out);
    return bytes;
}

// Keeps embedded zero bytes, so a search for a chunk name covers the whole file.
std::string bytes_as_string(const ImageBytes& b) { return std::string(b.begin(), b.end()); }

}  // namespace tovrin::test
