#pragma once
// The logo pipeline's failures. Each reaches the user as one sentence (an AppError).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tovrin::logo {

enum class LogoError { UnsupportedFormat, TooLarge, TooManyPixels, Decode, NoContent, Encode };

inline constexpr std::size_t kMaxLogoBytes = 20 * 1024 * 1024;   // 20,971,520
inline constexpr std::uint32_t kMaxLogoSide = 8192;               // pixels on a side
inline constexpr std::size_t kDecoderMemoryLimit = 512u * 1024 * 1024;

// The sentence of a failure; `detail` is the decoder's or encoder's message where it has one.
std::string logo_error_display(LogoError kind, std::string_view detail = {});

// Throws AppError with the sentence.
[[noreturn]] void fail_logo(LogoError kind, std::string_view detail = {});

}  // namespace tovrin::logo
