/*
 * Compares leading bytes with fixed signatures and maps each kind to its extension.
 */
#include "logo/image_kind.hpp"

#include <cstring>

namespace tovrin::logo {

std::optional<ImageKind> sniff_image_kind(std::span<const std::uint8_t> b) {
    static constexpr std::uint8_t kPng[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    if (b.size() >= 8 && std::memcmp(b.data(), kPng, 8) == 0) return ImageKind::Png;
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF) return ImageKind::Jpeg;
    // Bytes 4 to 7 hold the RIFF size and are skipped. The length test comes first in each check,
    // so short or empty input yields no kind.
    if (b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(b.data() + 8, "WEBP", 4) == 0)
        return ImageKind::WebP;
    return std::nullopt;
}

std::string_view image_kind_extension(ImageKind kind) {
    switch (kind) {
        case ImageKind::Png:
            return "png";
        case ImageKind::Jpeg:
            return "jpg";
        case ImageKind::WebP:
            return "webp";
    }
    return "png";
}

}  // namespace tovrin::logo
