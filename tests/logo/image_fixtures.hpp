#pragma once
// Test images built in memory with the real encoders: PNG of any colour type and depth
// (libpng), baseline JPEG in RGB, grey or CMYK (libjpeg), lossless WebP (libwebp).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tovrin::test {

using ImageBytes = std::vector<std::uint8_t>;

struct Px {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Px&) const = default;
};

// Pixels of a test image, row after row.
struct TestImage {
    std::uint32_t width = 0, height = 0;
    std::vector<Px> px;
    TestImage(std::uint32_t w, std::uint32_t h, Px fill = {});
    Px& at(std::uint32_t x, std::uint32_t y) { return px[static_cast<std::size_t>(y) * width + x]; }
    Px at(std::uint32_t x, std::uint32_t y) const { return px[static_cast<std::size_t>(y) * width + x]; }
    void fill_rect(std::uint32_t x0, std::uint32_t y0, std::uint32_t w, std::uint32_t h, Px c);
};

// 8-bit RGBA (with_alpha) or RGB PNG.
ImageBytes png_rgba(const TestImage& img, bool with_alpha = true);

// A PNG written with raw rows of any libpng colour type and bit depth; `rows` holds the packed
// row bytes. `palette` (RGB triples) and `trns` are written when not empty; `interlaced` writes
// the seven-pass (Adam7) layout.
ImageBytes png_raw(std::uint32_t width, std::uint32_t height, int color_type, int bit_depth,
                   const std::vector<std::vector<std::uint8_t>>& rows, const std::vector<std::uint8_t>& palette = {},
                   const std::vector<std::uint8_t>& trns = {}, bool interlaced = false);

// A PNG with only a valid header chunk for the given size (no image data): enough for the
// size check that comes before decoding.
ImageBytes png_header_only(std::uint32_t width, std::uint32_t height);

// CmykAdobe stores inverted inks with an Adobe marker; CmykPlain stores ink amounts without one.
enum class JpegColour { Rgb, Grey, CmykAdobe, CmykPlain };
ImageBytes jpeg_of(const TestImage& img, JpegColour colour = JpegColour::Rgb, int quality = 95);

ImageBytes webp_lossless(const TestImage& img);

std::string bytes_as_string(const ImageBytes& b);

}  // namespace tovrin::test
