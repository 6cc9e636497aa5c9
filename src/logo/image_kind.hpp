#pragma once
// Which of the accepted logo formats a byte string holds, judged by its magic alone.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tovrin::logo {

enum class ImageKind { Png, Jpeg, WebP };

std::optional<ImageKind> sniff_image_kind(std::span<const std::uint8_t> bytes);

// The file extension of the stored original: "png", "jpg" or "webp".
std::string_view image_kind_extension(ImageKind kind);

}  // namespace tovrin::logo
