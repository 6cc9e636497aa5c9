#pragma once
// PNG through libpng: decoding any PNG to 8-bit RGBA, and encoding 8-bit RGB or RGBA pixels.
#include <cstdint>
#include <span>
#include <vector>

#include "logo/rgba_image.hpp"

namespace tovrin::logo {

// Reads the header first and refuses a side above the limit before any pixel is decoded;
// palette, tRNS, grey and 16-bit input come out as 8-bit RGBA. Throws AppError (Decode,
// TooManyPixels).
RgbaImage decode_png(std::span<const std::uint8_t> bytes);

// Encodes width x height pixels of `channels` (3: RGB, 4: RGBA) bytes each, rows packed.
// No time chunk is written, so equal pixels give equal bytes. Throws AppError (Encode).
std::vector<std::uint8_t> encode_png(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                                     int channels);

}  // namespace tovrin::logo
