#pragma once
// JPEG through libjpeg-turbo, to 8-bit RGBA (alpha 255). CMYK and YCCK are converted to RGB.
#include <cstdint>
#include <span>

#include "logo/rgba_image.hpp"

namespace tovrin::logo {

// Reads the header first and refuses a side above the limit before decoding. The library's
// memory is capped and its errors come back as AppError (Decode), never as an exit.
RgbaImage decode_jpeg(std::span<const std::uint8_t> bytes);

}  // namespace tovrin::logo
