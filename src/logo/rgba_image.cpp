#include "logo/rgba_image.hpp"

namespace tovrin::logo {

RgbaImage allocate_rgba(std::uint32_t width, std::uint32_t height) {
    RgbaImage img;
    img.width = width;
    img.height = height;
    img.pixels = std::make_unique_for_overwrite<std::uint8_t[]>(img.byte_count());
    return img;
}

}  // namespace tovrin::logo
