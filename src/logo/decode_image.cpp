/*
 * Hands the bytes to the decoder for the given kind, without checking that they match it.
 */
#include "logo/decode_image.hpp"

#include "logo/jpeg_decoder.hpp"
#include "logo/png_codec.hpp"
#include "logo/webp_decoder.hpp"

namespace tovrin::logo {

RgbaImage decode_image(ImageKind kind, std::span<const std::uint8_t> bytes) {
    switch (kind) {
        case ImageKind::Png:
            return decode_png(bytes);
        case ImageKind::Jpeg:
            return decode_jpeg(bytes);
        case ImageKind::WebP:
            return decode_webp(bytes);
    }
    // Reached only by a value outside the enum.
    return decode_png(bytes);
}

}  // namespace tovrin::logo
