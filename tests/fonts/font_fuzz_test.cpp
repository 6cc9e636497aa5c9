// Mutation fuzzing of the font inspector: random byte changes and cuts over valid fonts. Every
// outcome must be a description or an ordinary refusal; run under the sanitizer build, any read
// outside the given bytes stops the program.
#include <cstdlib>
#include <filesystem>
#include <random>

#include <gtest/gtest.h>

#include "fonts/font_builder.hpp"
#include "fonts/font_inspector.hpp"
#include "util/app_error.hpp"
#include "util/file_ops.hpp"

namespace tovrin::fonts {
namespace {

using namespace tovrin::test::fonts;

int iterations(int normal) {
    if (const char* v = std::getenv("TOVRIN_FONT_FUZZ_ITERATIONS")) return std::max(1, std::atoi(v));
    return normal;
}

Bytes mutate(const Bytes& original, std::mt19937& rng, std::size_t hot_prefix) {
    Bytes b = original;
    std::uniform_int_distribution<int> kind(0, 9);
    int changes = 1 + static_cast<int>(rng() % 8);
    for (int c = 0; c < changes && !b.empty(); ++c) {
        // Half of the changes land in the first bytes (headers and directories), where a
        // single byte moves whole tables.
        std::size_t span = (rng() % 2 == 0) ? std::min(hot_prefix, b.size()) : b.size();
        std::size_t at = rng() % span;
        switch (kind(rng)) {
            case 0: b[at] = 0x00; break;
            case 1: b[at] = 0xFF; break;
            case 2: b[at] = 0x7F; break;
            case 3: b[at] = 0x80; break;
            case 4: b.resize(at); break;  // cut the file short
            default: b[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8)); break;
        }
    }
    return b;
}

struct Tally {
    int accepted = 0;
    int refused = 0;
};

void fuzz(const Bytes& seed, int rounds, std::uint32_t rng_seed, Tally& tally) {
    std::mt19937 rng(rng_seed);
    for (int i = 0; i < rounds; ++i) {
        Bytes b = mutate(seed, rng, 600);
        try {
            InspectedFont r = inspect_font_bytes(b);
            ++tally.accepted;
            ASSERT_EQ(r.info.size, r.data.size());
            ASSERT_GE(r.info.weight, 100);
            ASSERT_LE(r.info.weight, 900);
            ASSERT_FALSE(r.info.family.empty() && r.info.full_name.empty());
        } catch (const AppError&) {
            ++tally.refused;
        } catch (const std::exception& e) {
            FAIL() << "round " << i << " threw a non-AppError: " << e.what();
        }
    }
}

TEST(FontFuzz, RandomChangesToBuiltFonts) {
    SfntBuilder cff = minimal_font().remove("glyf").remove("loca").set("CFF ", Bytes(64, 7));
    cff.signature = "OTTO";
    SfntBuilder wide = minimal_font().set(
        "cmap", cmap_table({{3, 1, cmap_format4({{0x20, 0x7E, 1}}, true)},
                            {3, 10, cmap_format12({{0x20, 0x7E, 1}, {0x20B9, 0x20B9, 96}, {0x1F600, 0x1F64F, 100}})}}));
    wide.set("name", name_table({{1, 1, "Mac Name"}, {0, 2, "Uni"}, {3, 16, "Typo"}, {3, 4, "Full"}}));
    std::vector<Bytes> seeds = {minimal_font().build(), cff.build(), wide.build(), woff_from_font(minimal_font(), true),
                                woff_from_font(wide, false)};
    Tally tally;
    std::uint32_t s = 1234;
    for (const Bytes& seed : seeds) fuzz(seed, iterations(4000), s++, tally);
    // Both outcomes must occur, or the mutations are not exercising anything.
    EXPECT_GT(tally.accepted, 100);
    EXPECT_GT(tally.refused, 100);
}

TEST(FontFuzz, RandomChangesToSystemFonts) {
    std::vector<std::string> files = {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                                      "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"};
    int used = 0;
    Tally tally;
    std::uint32_t s = 99;
    for (const auto& f : files) {
        if (!std::filesystem::exists(f)) continue;
        ++used;
        fuzz(read_file_bytes(f), iterations(400), s++, tally);
    }
    if (used == 0) GTEST_SKIP() << "no system fonts installed";
    EXPECT_GT(tally.accepted + tally.refused, 0);
}

}  // namespace
}  // namespace tovrin::fonts
