// The font inspector over a packaged TrueType font and over the WOFF packing of it, and the
// WOFF expansion at its 16 MiB limit.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "fonts/font_builder.hpp"
#include "fonts/font_inspector.hpp"
#include "util/file_ops.hpp"

namespace {

using namespace tovrin::test::fonts;

const char* const kSystemFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Where the system font is absent the small built font takes its place, so timings from machines
// with and without it are not comparable.
Bytes system_font() {
    if (!std::filesystem::exists(kSystemFont)) return minimal_font().build();
    return tovrin::read_file_bytes(kSystemFont);
}

// The tables of an sfnt as WOFF tables, compressed.
Bytes woff_of(const Bytes& sfnt) {
    // The table count is a big-endian 16-bit number at offset 4: bytes 0x00 0x13 mean 19 tables.
    // The 16-byte table records follow the 12-byte header, so record 2 starts at 44, with its
    // offset at 52 and its length at 56. Nothing here checks bounds, so the input must be a
    // well-formed sfnt.
    std::size_t n = (sfnt[4] << 8) | sfnt[5];
    std::vector<WoffTable> tables;
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t at = 12 + 16 * i;
        auto u32 = [&](std::size_t o) {
            return (std::uint32_t{sfnt[o]} << 24) | (std::uint32_t{sfnt[o + 1]} << 16) |
                   (std::uint32_t{sfnt[o + 2]} << 8) | sfnt[o + 3];
        };
        std::uint32_t off = u32(at + 8), len = u32(at + 12);
        tables.push_back({std::string(sfnt.begin() + at, sfnt.begin() + at + 4),
                          Bytes(sfnt.begin() + off, sfnt.begin() + off + len), true});
    }
    return woff_from_tables(std::string(sfnt.begin(), sfnt.begin() + 4), tables);
}

void BM_InspectTrueType(benchmark::State& state) {
    Bytes font = system_font();
    for (auto _ : state) benchmark::DoNotOptimize(tovrin::fonts::inspect_font_bytes(font));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * font.size()));
}
BENCHMARK(BM_InspectTrueType)->Unit(benchmark::kMillisecond);

void BM_InspectWoff(benchmark::State& state) {
    Bytes woff = woff_of(system_font());
    for (auto _ : state) benchmark::DoNotOptimize(tovrin::fonts::inspect_font_bytes(woff));
    // The rate counts packed WOFF bytes, not the expanded font, so it does not compare directly
    // with the TrueType rate.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * woff.size()));
}
BENCHMARK(BM_InspectWoff)->Unit(benchmark::kMillisecond);

void BM_DecodeWoffAtLimit(benchmark::State& state) {
    // The 28 bytes are the 12-byte header and one 16-byte table record, so the expanded font comes
    // to exactly kMaxFontBytes.
    Bytes big(tovrin::fonts::kMaxFontBytes - 28, 0x41);
    // The length 4 is needed because the literal starts with a zero byte, at which the plain
    // constructor would stop.
    Bytes woff = woff_from_tables(std::string("\x00\x01\x00\x00", 4), {{"glyf", big, true}});
    for (auto _ : state) benchmark::DoNotOptimize(tovrin::fonts::decode_woff(woff));
}
BENCHMARK(BM_DecodeWoffAtLimit)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
