#pragma once
// Decodes a logo source of a sniffed kind to 8-bit RGBA.
#include <cstdint>
#include <span>

#include "logo/image_kind.hpp"
#include "logo/rgba_image.hpp"

namespace tovrin::logo {

RgbaImage decode_image(ImageKind kind, std::span<const std::uint8_t> bytes);

}  // namespace tovrin::logo
