#pragma once
// A separable Lanczos resampler (three lobes) for 8-bit RGBA pixels.
#include <cstddef>
#include <cstdint>

#include "logo/rgba_image.hpp"

namespace tovrin::logo {

// A rectangle of RGBA pixels inside a larger buffer.
struct RgbaView {
    const std::uint8_t* data = nullptr;  // the top-left pixel
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::size_t stride = 0;  // bytes from one row to the next
};

// Resamples `src` to out_width x out_height with a Lanczos-3 filter whose support widens with
// the reduction factor; each pass rounds to 8 bits. With `premultiply`, red, green and blue
// are multiplied by alpha before the passes and divided by it afterwards.
RgbaImage resample_lanczos3(const RgbaView& src, std::uint32_t out_width, std::uint32_t out_height, bool premultiply);

}  // namespace tovrin::logo
