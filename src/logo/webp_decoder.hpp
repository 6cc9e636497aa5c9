#pragma once
// WebP through libwebp, to 8-bit RGBA. An animated WebP is refused.
#include <cstdint>
#include <span>

#include "logo/rgba_image.hpp"

namespace tovrin::logo {

// Reads the features first: the size limit and animation are checked before decoding.
// Throws AppError (Decode, TooManyPixels).
RgbaImage decode_webp(std::span<const std::uint8_t> bytes);

}  // namespace tovrin::logo
