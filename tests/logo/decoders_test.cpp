// The three decoders and the PNG encoder: every input layout comes out as 8-bit RGBA, limits
// are checked from the header, and failures are sentences rather than crashes or exits.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>

#include <cstring>

#include "logo/decode_image.hpp"
#include "logo/image_fixtures.hpp"
#include "logo/image_kind.hpp"
#include "logo/jpeg_decoder.hpp"
#include "logo/png_codec.hpp"
#include "logo/webp_decoder.hpp"
#include "util/app_error.hpp"

namespace tovrin::logo {
namespace {

using test::ImageBytes;
using test::Px;
using test::TestImage;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Goes through row(y) to find the line and then steps 4 bytes per pixel. The coordinates are not
// checked, so they must lie inside the image.
Px pixel_of(const RgbaImage& img, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = img.row(y) + static_cast<std::size_t>(x) * 4;
    return Px{p[0], p[1], p[2], p[3]};
}

// Returns the text of an AppError, or an empty string when decoding succeeds. Another exception
// type is not caught and fails the test, which is how a library error that slips through
// untranslated would show.
std::string error_of(ImageKind kind, const ImageBytes& bytes) {
    try {
        decode_image(kind, bytes);
    } catch (const AppError& e) {
        return e.what();
    }
    return "";
}

TEST(SniffImageKind, JudgesByMagicAlone) {
    const ImageBytes png = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
    EXPECT_EQ(sniff_image_kind(png), ImageKind::Png);
    // Seven of the eight signature bytes must not be enough, nor may the sniffer read past the end
    // of a short buffer.
    EXPECT_EQ(sniff_image_kind(ImageBytes(png.begin(), png.begin() + 7)), std::nullopt);
    EXPECT_EQ(sniff_image_kind(ImageBytes{0xFF, 0xD8, 0xFF}), ImageKind::Jpeg);
    EXPECT_EQ(sniff_image_kind(ImageBytes{0xFF, 0xD8}), std::nullopt);
    static constexpr char kWebp[] = "RIFF\x10\0\0\0WEBP";
    // The literal holds zero bytes, so its length comes from sizeof, less the terminator.
    // Measuring it as a C string would stop after "RIFF\x10".
    const std::string_view webp(kWebp, sizeof kWebp - 1);
    EXPECT_EQ(sniff_image_kind(ImageBytes(webp.begin(), webp.end())), ImageKind::WebP);
    EXPECT_EQ(sniff_image_kind(ImageBytes(webp.begin(), webp.end() - 1)), std::nullopt);
    static constexpr char kGif[] = "GIF89a\x01\0\x01\0";
    const std::string_view gif(kGif, sizeof kGif - 1);
    EXPECT_EQ(sniff_image_kind(ImageBytes(gif.begin(), gif.end())), std::nullopt);
}

TEST(DecodePng, ExpandsEveryLayoutToRgba) {
    // Palette with tRNS: entry 1 is half transparent, entry 2 has no tRNS entry (opaque).
    const ImageBytes palette = test::png_raw(3, 1, PNG_COLOR_TYPE_PALETTE, 8, {{0, 1, 2}},
                                             {10, 20, 30, 40, 50, 60, 70, 80, 90}, {255, 128});
    RgbaImage img = decode_png(palette);
    EXPECT_EQ(pixel_of(img, 0, 0), (Px{10, 20, 30, 255}));
    EXPECT_EQ(pixel_of(img, 1, 0), (Px{40, 50, 60, 128}));
    EXPECT_EQ(pixel_of(img, 2, 0), (Px{70, 80, 90, 255}));
    // One palette entry with alpha 128 is enough to withhold the opaque flag.
    EXPECT_FALSE(img.known_opaque);

    // 2-bit grey: 0, 1, 2, 3 become 0, 85, 170, 255.
    img = decode_png(test::png_raw(4, 1, PNG_COLOR_TYPE_GRAY, 2, {{0b00011011}}));
    // The samples are packed from the high bits down, 00 01 10 11, so x = 1 holds 01 and scales to
    // 1 * 255 / 3 = 85.
    EXPECT_EQ(pixel_of(img, 1, 0), (Px{85, 85, 85, 255}));
    EXPECT_EQ(pixel_of(img, 3, 0), (Px{255, 255, 255, 255}));
    EXPECT_TRUE(img.known_opaque);

    // Grey with a tRNS colour.
    img = decode_png(test::png_raw(2, 1, PNG_COLOR_TYPE_GRAY, 8, {{7, 200}}, {}, {7}));
    // A grey tRNS value is a colour key: pixels equal to 7 become fully transparent but keep their
    // colour, and 200 stays opaque.
    EXPECT_EQ(pixel_of(img, 0, 0), (Px{7, 7, 7, 0}));
    EXPECT_EQ(pixel_of(img, 1, 0), (Px{200, 200, 200, 255}));

    // Grey with alpha.
    img = decode_png(test::png_raw(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {{90, 33}}));
    EXPECT_EQ(pixel_of(img, 0, 0), (Px{90, 90, 90, 33}));

    // 16-bit RGBA is reduced to 8 bits per channel (scaled: 0x8080 -> 0x80).
    img = decode_png(test::png_raw(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {{0xFF, 0xFF, 0x80, 0x80, 0x00, 0x00, 0x7F, 0x7F}}));
    EXPECT_EQ(pixel_of(img, 0, 0), (Px{255, 128, 0, 127}));

    // Interlaced (Adam7) rows come out in place.
    std::vector<std::vector<std::uint8_t>> rows;
    // Each pixel encodes its own position, so one placed wrongly by an interlace pass has the
    // wrong value. At 11 x 9 the image spills over the 8 x 8 Adam7 tile, and the largest product,
    // 10 * 8 = 80, fits in a byte.
    for (std::uint8_t y = 0; y < 9; ++y) {
        rows.emplace_back();
        for (std::uint8_t x = 0; x < 11; ++x) rows.back().insert(rows.back().end(), {x, y, static_cast<std::uint8_t>(x * y)});
    }
    img = decode_png(test::png_raw(11, 9, PNG_COLOR_TYPE_RGB, 8, rows, {}, {}, true));
    EXPECT_EQ(pixel_of(img, 10, 8), (Px{10, 8, 80, 255}));
    EXPECT_EQ(pixel_of(img, 3, 5), (Px{3, 5, 15, 255}));

    // RGB gets alpha 255.
    img = decode_png(test::png_raw(1, 1, PNG_COLOR_TYPE_RGB, 8, {{1, 2, 3}}));
    EXPECT_EQ(pixel_of(img, 0, 0), (Px{1, 2, 3, 255}));
    EXPECT_TRUE(img.known_opaque);
}

TEST(DecodePng, SideLimitComesFromTheHeaderBeforeAnyPixel) {
    // Headers alone: 8193 is refused without the (absent) image data being touched, 8192 passes
    // the check and then fails for want of data.
    EXPECT_EQ(error_of(ImageKind::Png, test::png_header_only(8193, 10)), "The image is larger than 8192 pixels on a side");
    EXPECT_EQ(error_of(ImageKind::Png, test::png_header_only(10, 8193)), "The image is larger than 8192 pixels on a side");
    // libpng by default refuses widths above one million with its own error. This width exceeds
    // that as well, and the caller must still get the sentence about 8192 pixels.
    EXPECT_EQ(error_of(ImageKind::Png, test::png_header_only(3000000, 10)),
              "The image is larger than 8192 pixels on a side");
    EXPECT_THAT(error_of(ImageKind::Png, test::png_header_only(8192, 10)), StartsWith("Could not read the image: "));

    // A real 8192 x 10 image decodes.
    TestImage wide(8192, 10, Px{1, 2, 3, 255});
    const RgbaImage img = decode_png(test::png_rgba(wide));
    EXPECT_EQ(img.width, 8192u);
    EXPECT_EQ(pixel_of(img, 8191, 9), (Px{1, 2, 3, 255}));
}

TEST(DecodePng, BrokenInputIsADecodeErrorWithTheLibraryMessage) {
    ImageBytes broken = test::png_header_only(4, 4);
    broken[20] ^= 0x55;  // inside IHDR: the checksum no longer matches
    // Byte 20 is the top byte of the height, so the header now also claims an enormous image. The
    // expected prefix shows that the failed checksum is reported, not the size.
    const std::string e = error_of(ImageKind::Png, broken);
    EXPECT_THAT(e, StartsWith("Could not read the image: "));
    EXPECT_GT(e.size(), std::string("Could not read the image: ").size());

    ImageBytes garbage = test::png_header_only(4, 4);
    // Keeps the 8 signature bytes alone, so the data is recognised as PNG and then fails at the
    // first chunk.
    garbage.resize(8);
    garbage.insert(garbage.end(), 40, 0x41);
    EXPECT_THAT(error_of(ImageKind::Png, garbage), StartsWith("Could not read the image: "));

    ImageBytes truncated = test::png_rgba(TestImage(20, 20, Px{9, 9, 9, 255}));
    // A file cut in half must be refused, not returned as a partly filled image.
    truncated.resize(truncated.size() / 2);
    EXPECT_THAT(error_of(ImageKind::Png, truncated), StartsWith("Could not read the image: "));
}

TEST(EncodePng, DeterministicWithoutTimeChunkAndRoundTrips) {
    std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 0, 1, 2, 3, 4};
    const auto a = encode_png(rgba.data(), 2, 2, 4);
    const auto b = encode_png(rgba.data(), 2, 2, 4);
    EXPECT_EQ(a, b);
    // Two calls in quick succession could carry the same timestamp and still compare equal, so the
    // absence of the time chunk is checked separately.
    EXPECT_EQ(test::bytes_as_string(a).find("tIME"), std::string::npos);
    const RgbaImage back = decode_png(a);
    // Compares every byte, including the colour of the pixel with alpha 4; scaling colours by
    // alpha on the way in or out would change it.
    EXPECT_EQ(std::memcmp(back.pixels.get(), rgba.data(), rgba.size()), 0);

    std::vector<std::uint8_t> rgb = {10, 20, 30, 40, 50, 60};
    const RgbaImage back_rgb = decode_png(encode_png(rgb.data(), 2, 1, 3));
    EXPECT_EQ(pixel_of(back_rgb, 1, 0), (Px{40, 50, 60, 255}));
    EXPECT_TRUE(back_rgb.known_opaque);
}

TEST(DecodeJpeg, RgbGreyAndCmykComeOutAsOpaqueRgba) {
    TestImage img(16, 16, Px{200, 40, 90, 255});
    RgbaImage out = decode_jpeg(test::jpeg_of(img));
    EXPECT_TRUE(out.known_opaque);
    Px p = pixel_of(out, 8, 8);
    // JPEG is lossy, so colours are compared within a few levels. The image is one flat colour and
    // the sample is taken from its middle.
    EXPECT_NEAR(p.r, 200, 3);
    EXPECT_NEAR(p.g, 40, 3);
    EXPECT_NEAR(p.b, 90, 3);
    EXPECT_EQ(p.a, 255);

    // The fixture takes the grey level from the green channel, so 77 is expected although red and
    // blue are 0.
    out = decode_jpeg(test::jpeg_of(TestImage(8, 8, Px{0, 77, 0, 255}), test::JpegColour::Grey));
    p = pixel_of(out, 3, 3);
    EXPECT_NEAR(p.r, 77, 2);
    EXPECT_EQ(p.r, p.g);
    EXPECT_EQ(p.g, p.b);

    // The two files store opposite numbers for the same colour: red 200 is written as 200 with the
    // Adobe marker and as 55 without it. The decoder must use the marker to arrive at 200 both
    // times.
    for (auto colour : {test::JpegColour::CmykAdobe, test::JpegColour::CmykPlain}) {
        out = decode_jpeg(test::jpeg_of(img, colour));
        p = pixel_of(out, 8, 8);
        EXPECT_NEAR(p.r, 200, 4);
        EXPECT_NEAR(p.g, 40, 4);
        EXPECT_NEAR(p.b, 90, 4);
        EXPECT_EQ(p.a, 255);
    }
}

TEST(DecodeJpeg, FailuresAreSentencesNotExits) {
    // libjpeg's standard error handler ends the process, so getting a message back at all shows
    // that the decoder installed its own.
    const ImageBytes junk = {0xFF, 0xD8, 0xFF, 0x00, 0x01, 0x02};
    EXPECT_THAT(error_of(ImageKind::Jpeg, junk), StartsWith("Could not read the image: "));

    // A header that claims 8193 pixels: patch the frame header of a real file.
    ImageBytes big = test::jpeg_of(TestImage(16, 16));
    // From the marker at i, the height is at i + 5 and i + 6 and the width at i + 7 and i + 8,
    // high byte first: 0x2001 is 8193. The bound of i + 9 keeps these writes inside the buffer.
    for (std::size_t i = 0; i + 9 < big.size(); ++i) {
        if (big[i] == 0xFF && big[i + 1] == 0xC0) {  // SOF0: length(2) precision(1) height(2) width(2)
            big[i + 7] = 0x20;
            big[i + 8] = 0x01;  // width 8193
            break;
        }
    }
    EXPECT_EQ(error_of(ImageKind::Jpeg, big), "The image is larger than 8192 pixels on a side");
}

TEST(DecodeWebp, LosslessWithAlphaAndRefusals) {
    TestImage img(5, 3, Px{10, 200, 30, 255});
    // libwebp's simple lossless encoder may alter the colour under full transparency, so no
    // assertion reads this pixel back.
    img.at(1, 1) = Px{1, 2, 3, 0};
    img.at(2, 1) = Px{90, 80, 70, 100};
    const RgbaImage out = decode_webp(test::webp_lossless(img));
    EXPECT_EQ(out.width, 5u);
    EXPECT_EQ(pixel_of(out, 0, 0), (Px{10, 200, 30, 255}));
    EXPECT_EQ(pixel_of(out, 2, 1), (Px{90, 80, 70, 100}));
    EXPECT_FALSE(out.known_opaque);

    // An extended header with the animation flag set.
    ImageBytes anim;
    auto put = [&](std::string_view s) { anim.insert(anim.end(), s.begin(), s.end()); };
    // Appends the low n bytes of v, lowest first, as RIFF fields require: put_le(99, 3) writes 99,
    // 0, 0.
    auto put_le = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) anim.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    put("RIFF");
    // The RIFF size counts what follows it: 4 for "WEBP", 8 + 10 for the VP8X chunk and 8 + 6 for
    // ANIM, 36 in all.
    put_le(4 + 8 + 10 + 8 + 6, 4);
    put("WEBPVP8X");
    put_le(10, 4);
    put_le(0x02, 4);  // animation
    // Canvas sides are stored less one in three bytes, so this is 100 x 100 and well within the
    // size limit; the animation flag is what must cause the refusal.
    put_le(99, 3);
    put_le(99, 3);
    put("ANIM");
    put_le(6, 4);
    // The ANIM body is a 4-byte background colour and a 2-byte loop count. No frame follows, so
    // the refusal has to come from the headers.
    put_le(0, 4);
    put_le(0, 2);
    EXPECT_EQ(error_of(ImageKind::WebP, anim), "Could not read the image: animated WebP images are not supported");

    // The container header and chunk name are right and the rest is noise, so this gets past a
    // magic check and fails in the WebP parser.
    static constexpr char kJunk[] = "RIFF\x20\0\0\0WEBPVP8 junkjunkjunk";
    const std::string_view junk(kJunk, sizeof kJunk - 1);
    EXPECT_THAT(error_of(ImageKind::WebP, ImageBytes(junk.begin(), junk.end())), StartsWith("Could not read the image: "));

    // WebP itself allows sides up to 16383, so the encoder accepts 8193 and the limit being tested
    // is the decoder's.
    EXPECT_EQ(error_of(ImageKind::WebP, test::webp_lossless(TestImage(8193, 1))),
              "The image is larger than 8192 pixels on a side");
    EXPECT_EQ(decode_webp(test::webp_lossless(TestImage(8192, 1))).width, 8192u);
}

}  // namespace
}  // namespace tovrin::logo
