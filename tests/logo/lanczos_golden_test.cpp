// The Lanczos-3 resampler against reference outputs made once with Pillow
// (fixtures/make_lanczos_golden.py), within 2 per channel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "logo/lanczos_resample.hpp"
#include "logo/png_codec.hpp"
#include "util/file_ops.hpp"

namespace tovrin::logo {
namespace {

// The source pattern, the same as the generator's.
std::vector<std::uint8_t> pattern(std::uint32_t w, std::uint32_t h, bool with_alpha) {
    std::vector<std::uint8_t> px;
    px.reserve(static_cast<std::size_t>(w) * h * 4);
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            // Sums are taken in 32 bits and reduced to a byte, giving sharp jumps that exercise
            // the filter. At x = 1, y = 2 the pixel is 7 + 26 + 6 = 39, 29 + 20 + 71 = 120 and (1
            // ^ 2) * 17 = 51, with alpha 11 + 58 = 69 when requested.
            px.push_back(static_cast<std::uint8_t>((x * x * 7 + y * 13 + x * y * 3) % 256));
            px.push_back(static_cast<std::uint8_t>((x * 29 + y * y * 5 + 71) % 256));
            px.push_back(static_cast<std::uint8_t>(((x ^ y) * 17) % 256));
            std::uint32_t a = 255;
            if (with_alpha) {
                a = (x * 11 + y * 29) % 256;
                // Puts fully transparent diagonals beside coloured ones, so colour leaking out of
                // invisible pixels would show in the result.
                if ((x + y) % 7 == 0) a = 0;
            }
            px.push_back(static_cast<std::uint8_t>(a));
        }
    }
    return px;
}

// The name serves both as part of the reference file's name and as the test's suffix, so it must
// keep to letters, digits and underscores.
struct GoldenCase {
    const char* name;
    std::uint32_t w, h, ow, oh;
    bool with_alpha;
};

class LanczosGolden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(LanczosGolden, MatchesReferenceWithinTwo) {
    const GoldenCase& c = GetParam();
    const auto src = pattern(c.w, c.h, c.with_alpha);
    const RgbaView view{src.data(), c.w, c.h, static_cast<std::size_t>(c.w) * 4};
    const RgbaImage out = resample_lanczos3(view, c.ow, c.oh, c.with_alpha);
    ASSERT_EQ(out.width, c.ow);
    ASSERT_EQ(out.height, c.oh);

    const auto golden_bytes =
        read_file_bytes(fmt::format("{}/tests/logo/fixtures/lanczos_{}.png", TOVRIN_SOURCE_DIR, c.name));
    const RgbaImage golden = decode_png(golden_bytes);
    // The loop below indexes the reference by the output's byte count, so differing sizes must
    // stop the test here.
    ASSERT_EQ(golden.width, c.ow);
    ASSERT_EQ(golden.height, c.oh);

    int worst = 0;
    // Each colour byte looks up its own pixel's alpha: byte 9 is channel 1, and its alpha is at 9
    // - 1 + 3 = 11. Alpha bytes themselves are compared in every pixel.
    for (std::size_t i = 0; i < out.byte_count(); ++i) {
        int want = golden.pixels[i];
        int got = out.pixels[i];
        // Fully transparent pixels carry no colour worth comparing.
        if (c.with_alpha && i % 4 != 3 && golden.pixels[i - i % 4 + 3] == 0) continue;
        worst = std::max(worst, std::abs(want - got));
        EXPECT_LE(std::abs(want - got), 2) << "byte " << i << " (pixel " << i / 4 << ", channel " << i % 4 << ")";
    }
    // Puts the largest difference in the test report, so drift within the tolerance can still be
    // seen.
    RecordProperty("worst_difference", worst);
}

INSTANTIATE_TEST_SUITE_P(Pillow, LanczosGolden,
                         ::testing::Values(GoldenCase{"opaque_97x61_to_23x17", 97, 61, 23, 17, false},
                                           GoldenCase{"alpha_80x40_to_30x15", 80, 40, 30, 15, true},
                                           GoldenCase{"wide_150x9_to_11x9", 150, 9, 11, 9, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Lanczos, SameSizeIsAnExactCopy) {
    // The source includes fully transparent pixels with colour in them. An exact copy must keep
    // that colour, which a pass through the filter could lose.
    const auto src = pattern(13, 7, true);
    const RgbaView view{src.data(), 13, 7, 13 * 4};
    const RgbaImage out = resample_lanczos3(view, 13, 7, false);
    EXPECT_TRUE(std::equal(src.begin(), src.end(), out.pixels.get()));
}

TEST(Lanczos, ReadsAWindowOfALargerBuffer) {
    // A 4 x 4 window at (2, 1) of a 10 x 6 buffer: resampling the window alone gives the same.
    const auto big = pattern(10, 6, false);
    std::vector<std::uint8_t> window;
    // Rows 1 to 4 are copied from column 2 up to, not including, column 6: for y = 1 that is bytes
    // 48 to 64, 16 per row.
    for (std::uint32_t y = 1; y < 5; ++y)
        window.insert(window.end(), big.begin() + (y * 10 + 2) * 4, big.begin() + (y * 10 + 6) * 4);
    // The view starts at byte 48 and keeps the large buffer's stride of 40, while the copy has a
    // stride of 16. The results match only if the filter stops at the view's edges and takes
    // nothing from the surrounding pixels.
    const RgbaImage a = resample_lanczos3(RgbaView{big.data() + (10 + 2) * 4, 4, 4, 40}, 2, 2, false);
    const RgbaImage b = resample_lanczos3(RgbaView{window.data(), 4, 4, 16}, 2, 2, false);
    EXPECT_TRUE(std::equal(a.pixels.get(), a.pixels.get() + a.byte_count(), b.pixels.get()));
}

}  // namespace
}  // namespace tovrin::logo
