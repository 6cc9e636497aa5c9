/*
 * Turns a still WebP into an RgbaImage, with libwebp writing straight into the image's own buffer.
 * The header is parsed first and fills the config's input features; the animation and size checks
 * run on those before any pixel memory is allocated. The same config then carries the output
 * description into the decode call. Each failure leaves through fail_logo, with libwebp's status
 * put into words where there is one.
 */
#include "logo/webp_decoder.hpp"

#include <webp/decode.h>

#include "logo/logo_error.hpp"

namespace tovrin::logo {

namespace {

const char* status_text(VP8StatusCode status) {
    switch (status) {
        case VP8_STATUS_OK:
            return "no error";
        case VP8_STATUS_OUT_OF_MEMORY:
            return "out of memory";
        case VP8_STATUS_INVALID_PARAM:
            return "invalid parameter";
        case VP8_STATUS_BITSTREAM_ERROR:
            return "the WebP data is corrupt";
        case VP8_STATUS_UNSUPPORTED_FEATURE:
            return "the WebP file uses an unsupported feature";
        case VP8_STATUS_SUSPENDED:
            return "decoding was suspended";
        case VP8_STATUS_USER_ABORT:
            return "decoding was aborted";
        case VP8_STATUS_NOT_ENOUGH_DATA:
            return "the file ends before the image data";
    }
    return "unknown WebP error";
}

// Ties libwebp's output buffer to a scope, so that every exit from decode_webp releases it.
// Copying is deleted because two copies would free the same buffer.
class DecoderConfig {
public:
    DecoderConfig() { ok_ = WebPInitDecoderConfig(&config) != 0; }
    ~DecoderConfig() {
        // After a failed init the config's contents cannot be relied on, so nothing is freed then.
        // Memory marked as external is left alone.
        if (ok_) WebPFreeDecBuffer(&config.output);
    }
    DecoderConfig(const DecoderConfig&) = delete;
    bool ok() const { return ok_; }
    WebPDecoderConfig config;

private:
    bool ok_ = false;
};

}  // namespace

RgbaImage decode_webp(std::span<const std::uint8_t> bytes) {
    DecoderConfig dc;
    // Init fails when the library's ABI version is incompatible with the header this was built
    // against.
    if (!dc.ok()) fail_logo(LogoError::Decode, "the WebP decoder does not match its header");
    VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &dc.config.input);
    if (status != VP8_STATUS_OK) fail_logo(LogoError::Decode, status_text(status));
    const WebPBitstreamFeatures& features = dc.config.input;
    if (features.has_animation) fail_logo(LogoError::Decode, "animated WebP images are not supported");
    if (features.width <= 0 || features.height <= 0) fail_logo(LogoError::Decode, "the image has no pixels");
    if (features.width > static_cast<int>(kMaxLogoSide) || features.height > static_cast<int>(kMaxLogoSide))
        fail_logo(LogoError::TooManyPixels);

    RgbaImage img = allocate_rgba(static_cast<std::uint32_t>(features.width), static_cast<std::uint32_t>(features.height));
    img.known_opaque = !features.has_alpha;
    WebPDecBuffer& out = dc.config.output;
    out.colorspace = MODE_RGBA;
    // Makes libwebp write into img's pixels instead of allocating; img stays their owner, so
    // returning it outlives dc.
    out.is_external_memory = 1;
    out.u.RGBA.rgba = img.pixels.get();
    // Rows are packed: a 1000 x 500 image has a stride of 4000 and a size of 2000000 bytes.
    out.u.RGBA.stride = static_cast<int>(img.row_bytes());
    out.u.RGBA.size = img.byte_count();
    status = WebPDecode(bytes.data(), bytes.size(), &dc.config);
    if (status != VP8_STATUS_OK) fail_logo(LogoError::Decode, status_text(status));
    return img;
}

}  // namespace tovrin::logo
