// The logo pipeline from source bytes to derived images and measurements (nothing written).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "logo/image_fixtures.hpp"
#include "logo/logo_pipeline.hpp"
#include "logo/png_codec.hpp"
#include "util/app_error.hpp"

namespace tovrin::logo {
namespace {

using test::ImageBytes;
using test::Px;
using test::TestImage;

// Feeds encoded images to derive_logo and checks the metrics, the decoded print and knockout
// pixels, and the refusal sentences. The tests follow the stages of the pipeline: format and size
// limits, the choice between transparent and opaque mode, cropping to the ink, scaling down to
// 1200 pixels, then alpha clean-up and colour quantising. Expected colours go through the same
// 64-level rounding as the print, so they are written as quantised(source value). Nothing is
// shared between tests beyond these constants and helpers.
constexpr Px kWhite{255, 255, 255, 255};
constexpr Px kClear{0, 0, 0, 0};

// Returns the message of the AppError, or an empty string when the derivation succeeds, which then
// fails the comparison with an expected sentence. Any other exception type passes through and
// fails the test.
std::string error_of(const ImageBytes& bytes) {
    try {
        derive_logo(bytes);
    } catch (const AppError& e) {
        return e.what();
    }
    return "";
}

// Byte 25 of a PNG is the colour type in its header: 8 signature bytes, 4 of length, 4 of chunk
// name, 4 of width, 4 of height and 1 of bit depth come before it. Type 2 is RGB and type 6 is
// RGBA.
int png_colour_type(const std::vector<std::uint8_t>& png) { return png.at(25); }

// Reads four bytes per pixel and does no bounds check, so x and y must lie inside the decoded
// image.
Px pixel_of(const RgbaImage& img, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* p = img.row(y) + static_cast<std::size_t>(x) * 4;
    return Px{p[0], p[1], p[2], p[3]};
}

// The 64 values a quantised channel may take.
std::set<int> quantised_levels() {
    std::set<int> levels;
    // Adding 31 before dividing by 63 rounds to the nearest value: q = 1 gives 286 / 63 = 4 and q
    // = 63 gives 255. The set would merge equal values, so its size also tells whether the levels
    // are distinct.
    for (int q = 0; q < 64; ++q) levels.insert((q * 255 + 31) / 63);
    return levels;
}

// Rounds a channel to one of 64 steps and expands it again. For 200: (12600 + 127) / 255 = 49,
// then (12495 + 31) / 63 = 198. The ends stay exact, 0 to 0 and 255 to 255.
std::uint8_t quantised(std::uint8_t c) {
    const int q = (c * 63 + 127) / 255;
    return static_cast<std::uint8_t>((q * 255 + 31) / 63);
}

TEST(LogoPipeline, TransparentSourceGivesRgbaPrintAndWhiteKnockoutWithTheSameAlpha) {
    TestImage img(100, 60, kClear);
    img.fill_rect(20, 10, 50, 30, Px{200, 30, 60, 255});
    img.fill_rect(25, 15, 10, 10, Px{10, 10, 10, 120});
    const DerivedLogo d = derive_logo(test::png_rgba(img));

    EXPECT_TRUE(d.metrics.has_alpha);
    EXPECT_FALSE(d.metrics.opaque_background);
    EXPECT_EQ(d.metrics.width, 50u);
    EXPECT_EQ(d.metrics.height, 30u);
    EXPECT_EQ(d.metrics.source_width, 100u);
    EXPECT_EQ(d.metrics.source_height, 60u);
    EXPECT_EQ(png_colour_type(d.print_png), 6);
    ASSERT_TRUE(d.knockout_png.has_value());
    EXPECT_EQ(png_colour_type(*d.knockout_png), 6);

    const RgbaImage print = decode_png(d.print_png);
    const RgbaImage knockout = decode_png(*d.knockout_png);
    ASSERT_EQ(print.byte_count(), knockout.byte_count());
    // The crop box holds only pixels with alpha 255 or 120, so each one must be pure white in the
    // knockout; the shape survives in the alpha alone.
    for (std::size_t i = 0; i < print.byte_count(); i += 4) {
        EXPECT_EQ(knockout.pixels[i + 3], print.pixels[i + 3]);
        EXPECT_EQ(knockout.pixels[i], 255);
        EXPECT_EQ(knockout.pixels[i + 1], 255);
        EXPECT_EQ(knockout.pixels[i + 2], 255);
    }
    // The crop starts at source pixel (20, 10), so print pixel (0, 0) is the corner of the large
    // block and (5, 5) is source pixel (25, 15), the corner of the half-transparent one.
    EXPECT_EQ(pixel_of(print, 0, 0), (Px{quantised(200), quantised(30), quantised(60), 255}));
    EXPECT_EQ(pixel_of(print, 5, 5), (Px{quantised(10), quantised(10), quantised(10), 120}));
}

TEST(LogoPipeline, OpaqueSourceGivesRgbPrintAndNoKnockout) {
    TestImage img(80, 40, kWhite);
    img.fill_rect(10, 10, 30, 20, Px{0, 0, 90, 255});
    // The same picture in three encodings must be judged opaque each time: the decision rests on
    // the pixels, not on the container.
    for (const ImageBytes& bytes : {test::png_rgba(img, true), test::png_rgba(img, false), test::jpeg_of(img)}) {
        const DerivedLogo d = derive_logo(bytes);
        EXPECT_FALSE(d.metrics.has_alpha);
        EXPECT_TRUE(d.metrics.opaque_background);
        EXPECT_FALSE(d.knockout_png.has_value());
        EXPECT_EQ(png_colour_type(d.print_png), 2);
    }
    // Alpha of 250 and more is not transparency; 249 is.
    img.px[0].a = 250;
    EXPECT_FALSE(derive_logo(test::png_rgba(img)).metrics.has_alpha);
    // A single pixel below the threshold switches the whole image to transparent mode.
    img.px[0].a = 249;
    EXPECT_TRUE(derive_logo(test::png_rgba(img)).metrics.has_alpha);
}

TEST(LogoPipeline, CropsToRowsAndColumnsWithAtLeastTwoInkPixels) {
    // White page, a dark mark, and a lone stray pixel whose row and column hold one ink pixel each.
    TestImage img(200, 100, kWhite);
    const Px mark{10, 40, 200, 255};
    img.fill_rect(30, 20, 40, 20, mark);
    // This pixel is ink, yet it must not widen the box: a box that included it would reach column
    // 150 and row 80 instead of stopping at 40 by 20.
    img.at(150, 80) = Px{0, 0, 0, 255};
    const DerivedLogo d = derive_logo(test::png_rgba(img, false));
    EXPECT_EQ(d.metrics.width, 40u);
    EXPECT_EQ(d.metrics.height, 20u);
    EXPECT_DOUBLE_EQ(d.metrics.aspect, 2.0);
    EXPECT_DOUBLE_EQ(d.metrics.ink_density, 1.0);
    EXPECT_EQ(d.metrics.kind, "mark");
    EXPECT_EQ(d.metrics.mean_color, (std::array<int, 3>{quantised(10), quantised(40), quantised(200)}));
    const RgbaImage print = decode_png(d.print_png);
    EXPECT_EQ(pixel_of(print, 39, 19), (Px{quantised(10), quantised(40), quantised(200), 255}));

    // A mark with a hole: the mean is over the ink pixels only, the density counts the hole.
    img.fill_rect(40, 25, 10, 10, kWhite);
    const DerivedLogo holed = derive_logo(test::png_rgba(img, false));
    // 700 ink pixels in a box of 800 give 0.875. The box itself is unchanged, because columns
    // through the hole keep 10 ink pixels and rows keep 30.
    EXPECT_DOUBLE_EQ(holed.metrics.ink_density, (800.0 - 100.0) / 800.0);
    EXPECT_EQ(holed.metrics.mean_color, d.metrics.mean_color);
}

TEST(LogoPipeline, OpaqueBackgroundIsTheCornerMedianNotWhite) {
    // A beige page with a dark mark; ink is judged against the beige.
    const Px beige{240, 220, 180, 255};
    TestImage img(60, 60, beige);
    img.fill_rect(20, 20, 10, 30, Px{30, 20, 10, 255});
    // Judged against beige this pixel is ink as well, but it is alone in its row and column, so
    // the box stays on the 10 by 30 mark.
    img.at(0, 0) = Px{0, 0, 0, 255};  // one dark corner pixel does not move the median
    const DerivedLogo d = derive_logo(test::png_rgba(img, false));
    EXPECT_EQ(d.metrics.width, 10u);
    EXPECT_EQ(d.metrics.height, 30u);
    EXPECT_EQ(d.metrics.kind, "tall");  // aspect 1/3
}

TEST(LogoPipeline, WideOpaqueLogoBecomes1200By300Wordmark) {
    // Ink touches all four edges (a cross), the corners stay white.
    TestImage img(4000, 1000, kWhite);
    img.fill_rect(0, 450, 4000, 100, Px{20, 20, 20, 255});
    img.fill_rect(1950, 0, 100, 1000, Px{20, 20, 20, 255});
    const DerivedLogo d = derive_logo(test::png_rgba(img, false));
    EXPECT_EQ(d.metrics.width, 1200u);
    EXPECT_EQ(d.metrics.height, 300u);
    EXPECT_DOUBLE_EQ(d.metrics.aspect, 4.0);
    EXPECT_EQ(d.metrics.kind, "wordmark");
    EXPECT_FALSE(d.metrics.has_alpha);
    EXPECT_FALSE(d.knockout_png.has_value());
    EXPECT_EQ(d.metrics.source_width, 4000u);
    const RgbaImage print = decode_png(d.print_png);
    EXPECT_EQ(print.width, 1200u);
    EXPECT_EQ(print.height, 300u);
    // The horizontal bar covers source rows 450 to 549, about rows 135 to 165 after scaling. Row
    // 150 is therefore inside it and row 20 is page, both far enough from an edge to be free of
    // blending.
    EXPECT_EQ(pixel_of(print, 100, 150), (Px{quantised(20), quantised(20), quantised(20), 255}));
    EXPECT_EQ(pixel_of(print, 100, 20), kWhite);
}

// Both aspect limits belong to the named kind: 2.5 is already "wordmark" and 0.6 is still "tall".
// The 3000 by 2 case also has just the two ink pixels per column that cropping asks for.
TEST(LogoPipeline, ScaleRulesAtTheBoundary) {
    struct Case {
        std::uint32_t w, h, want_w, want_h;
        const char* kind;
    };
    const Case cases[] = {
        {1200, 1200, 1200, 1200, "mark"},    // not resampled
        {1201, 100, 1200, 100, "wordmark"},  // 99.92 rounds to 100
        {250, 100, 250, 100, "wordmark"},    // aspect exactly 2.5
        {60, 100, 60, 100, "tall"},          // aspect exactly 0.6
        {3000, 2, 1200, 1, "wordmark"},      // 0.8 rounds to 1
    };
    for (const Case& c : cases) {
        // Alpha 200 everywhere: transparent mode, every pixel ink.
        TestImage img(c.w, c.h, Px{50, 100, 150, 200});
        const DerivedLogo d = derive_logo(test::png_rgba(img));
        EXPECT_EQ(d.metrics.width, c.want_w) << c.w << "x" << c.h;
        EXPECT_EQ(d.metrics.height, c.want_h) << c.w << "x" << c.h;
        EXPECT_EQ(d.metrics.kind, c.kind) << c.w << "x" << c.h;
    }

    // Not resampled means every pixel is the source's, quantised.
    TestImage grad(1200, 1200, kClear);
    for (std::uint32_t y = 0; y < 1200; ++y)
        for (std::uint32_t x = 0; x < 1200; ++x)
            grad.at(x, y) = Px{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7, 200};
    const RgbaImage print = decode_png(derive_logo(test::png_rgba(grad)).print_png);
    EXPECT_EQ(print.width, 1200u);
    EXPECT_EQ(pixel_of(print, 1199, 3), (Px{quantised(1199 % 256), quantised(3), quantised(7), 200}));
}

TEST(LogoPipeline, AlphaCleanUpAndSixtyFourLevels) {
    // Ink columns of alpha 252 on both sides of pixels with alpha 5: the box spans them all.
    TestImage img(20, 10, kClear);
    img.fill_rect(0, 0, 5, 10, Px{255, 128, 1, 252});
    img.fill_rect(15, 0, 5, 10, Px{0, 77, 254, 252});
    img.fill_rect(5, 0, 10, 10, Px{200, 100, 50, 5});
    const RgbaImage print = decode_png(derive_logo(test::png_rgba(img)).print_png);
    EXPECT_EQ(pixel_of(print, 0, 0), (Px{255, quantised(128), quantised(1), 255}));
    EXPECT_EQ(pixel_of(print, 19, 9), (Px{0, quantised(77), quantised(254), 255}));
    EXPECT_EQ(pixel_of(print, 10, 5), kClear);

    // A resampled gradient with every alpha: colours are on the 64 levels; alpha is 0, 255 or
    // between 6 and 249.
    TestImage grad(1600, 300, kClear);
    for (std::uint32_t y = 0; y < 300; ++y)
        for (std::uint32_t x = 0; x < 1600; ++x)
            grad.at(x, y) = Px{static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 3),
                               static_cast<std::uint8_t>(x + y), static_cast<std::uint8_t>(x / 6)};
    const DerivedLogo d = derive_logo(test::png_rgba(grad));
    const RgbaImage out = decode_png(d.print_png);
    const std::set<int> levels = quantised_levels();
    ASSERT_EQ(levels.size(), 64u);
    EXPECT_TRUE(levels.count(0) && levels.count(255));
    // Guards the loop against passing for the wrong reason: an output holding only alpha 0 and 255
    // would satisfy every check on alpha.
    bool saw_partial_alpha = false;
    for (std::size_t i = 0; i < out.byte_count(); i += 4) {
        for (int c = 0; c < 3; ++c) {
            ASSERT_TRUE(levels.count(out.pixels[i + c])) << "byte " << i + c;
        }
        const int a = out.pixels[i + 3];
        ASSERT_TRUE(a == 0 || a == 255 || (a >= 6 && a <= 249)) << a;
        if (a == 0) {
            ASSERT_EQ(out.pixels[i] + out.pixels[i + 1] + out.pixels[i + 2], 0);
        }
        saw_partial_alpha |= a > 0 && a < 255;
    }
    EXPECT_TRUE(saw_partial_alpha);
}

TEST(LogoPipeline, PremultipliedResamplingKeepsEdgesFreeOfDarkFringes) {
    // A red disc on a transparent field, reduced 2:1. Without premultiplication the transparent
    // black would bleed into the edge pixels.
    TestImage img(2400, 2400, kClear);
    for (std::uint32_t y = 0; y < 2400; ++y) {
        for (std::uint32_t x = 0; x < 2400; ++x) {
            // 1199.5 is the centre of columns 0 to 2399, so the disc is symmetric and its crop box
            // is 2200 pixels a side, scaled to 1200. Subtracting a double keeps the result signed
            // although x and y are unsigned.
            const double dx = x - 1199.5, dy = y - 1199.5;
            if (dx * dx + dy * dy < 1100.0 * 1100.0) img.at(x, y) = Px{255, 0, 0, 255};
        }
    }
    const RgbaImage out = decode_png(derive_logo(test::png_rgba(img)).print_png);
    EXPECT_EQ(out.width, 1200u);
    int edge_pixels = 0;
    for (std::size_t i = 0; i < out.byte_count(); i += 4) {
        // Recovering a colour from premultiplied values divides by alpha, so at very low alpha one
        // rounding step becomes a large colour error. Those pixels are left out of the check.
        if (out.pixels[i + 3] < 16) continue;
        if (out.pixels[i + 3] < 255) ++edge_pixels;
        // Averaging one red and one clear black pixel without premultiplication would give a red
        // of about 128, well below this bound.
        ASSERT_GE(out.pixels[i], 240) << "pixel " << i / 4;
        ASSERT_LE(out.pixels[i + 1], 12);
        ASSERT_LE(out.pixels[i + 2], 12);
    }
    // Proves that the disc's rim really produced blended pixels, without which the bounds above
    // would test only solid red.
    EXPECT_GT(edge_pixels, 100);
}

TEST(LogoPipeline, SizeLimitAtAndOneOver) {
    TestImage img(10, 10, kClear);
    img.fill_rect(2, 2, 6, 6, Px{1, 2, 3, 255});
    ImageBytes bytes = test::png_rgba(img);
    // 20971520 is 20 * 1024 * 1024, and the limit is inclusive: this size passes and one byte more
    // is refused.
    bytes.resize(20971520, 0);  // padding after the end chunk is never read
    EXPECT_NO_THROW(derive_logo(bytes));
    bytes.push_back(0);
    EXPECT_EQ(error_of(bytes), "The image is larger than 20 MB");
}

TEST(LogoPipeline, SideLimitAtAndOneOver) {
    TestImage ok(8192, 10, Px{9, 9, 9, 200});
    const DerivedLogo d = derive_logo(test::png_rgba(ok));
    EXPECT_EQ(d.metrics.source_width, 8192u);
    EXPECT_EQ(d.metrics.width, 1200u);
    // 10 * 1200 / 8192 is 1.46, which rounds to 1.
    EXPECT_EQ(d.metrics.height, 1u);

    TestImage over(8193, 10, Px{9, 9, 9, 200});
    EXPECT_EQ(error_of(test::png_rgba(over)), "The image is larger than 8192 pixels on a side");
}

TEST(LogoPipeline, RefusalsAreTheirSentences) {
    const std::string gif = "GIF89a\x01\x00\x01\x00\x80\x00\x00";
    EXPECT_EQ(error_of(ImageBytes(gif.begin(), gif.end())), "Use a PNG, JPEG or WebP image");
    const std::string text = "just some text, not an image";
    EXPECT_EQ(error_of(ImageBytes(text.begin(), text.end())), "Use a PNG, JPEG or WebP image");
    // Empty input must get the ordinary format refusal, with no read past its end.
    EXPECT_EQ(error_of({}), "Use a PNG, JPEG or WebP image");

    // No visible content: fully transparent, one colour, a single ink pixel.
    EXPECT_EQ(error_of(test::png_rgba(TestImage(30, 30, Px{255, 0, 0, 0}))), "The image has no visible content");
    EXPECT_EQ(error_of(test::jpeg_of(TestImage(40, 40, Px{0, 120, 240, 255}))), "The image has no visible content");
    TestImage lone(30, 30, kWhite);
    // One ink pixel is not enough, because no row or column reaches the two that cropping needs.
    lone.at(10, 10) = Px{0, 0, 0, 255};
    EXPECT_EQ(error_of(test::png_rgba(lone, false)), "The image has no visible content");
    TestImage faint(30, 30, kClear);
    faint.fill_rect(5, 5, 10, 10, Px{0, 0, 0, 32});  // alpha 32 is not ink
    EXPECT_EQ(error_of(test::png_rgba(faint)), "The image has no visible content");
}

TEST(LogoPipeline, SameSourceGivesTheSameBytesAndWebpIsAccepted) {
    TestImage img(300, 200, kClear);
    img.fill_rect(40, 40, 200, 100, Px{12, 200, 99, 255});
    img.fill_rect(60, 60, 30, 30, Px{12, 200, 99, 140});
    const ImageBytes png = test::png_rgba(img);
    // Byte equality matters beyond this test: the command tests compare stored files with a fresh
    // derivation.
    const DerivedLogo a = derive_logo(png);
    const DerivedLogo b = derive_logo(png);
    EXPECT_EQ(a.print_png, b.print_png);
    EXPECT_EQ(a.knockout_png, b.knockout_png);

    const DerivedLogo w = derive_logo(test::webp_lossless(img));
    EXPECT_EQ(w.source_kind, ImageKind::WebP);
    EXPECT_EQ(w.print_png, a.print_png);  // lossless: the same pixels
}

}  // namespace
}  // namespace tovrin::logo
