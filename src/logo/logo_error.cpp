/*
 * Turns a kind of failure into the sentence the user reads and throws it as an AppError. The
 * detail text appears only for Decode and Encode.
 */
#include "logo/logo_error.hpp"

#include <fmt/format.h>

#include "util/app_error.hpp"

namespace tovrin::logo {

std::string logo_error_display(LogoError kind, std::string_view detail) {
    switch (kind) {
        case LogoError::UnsupportedFormat:
            return "Use a PNG, JPEG or WebP image";
        case LogoError::TooLarge:
            // The figure is written out, so it must be changed together with kMaxLogoBytes.
            return "The image is larger than 20 MB";
        case LogoError::TooManyPixels:
            return fmt::format("The image is larger than {} pixels on a side", kMaxLogoSide);
        case LogoError::Decode:
            return fmt::format("Could not read the image: {}", detail);
        case LogoError::NoContent:
            return "The image has no visible content";
        case LogoError::Encode:
            return fmt::format("Could not encode the logo: {}", detail);
    }
    // Reached only by a value outside the enumerators.
    return "Could not read the image";
}

void fail_logo(LogoError kind, std::string_view detail) { throw AppError(logo_error_display(kind, detail)); }

}  // namespace tovrin::logo
