// The logo pipeline at its worst case: an 8192 x 8192 source whose ink fills the whole canvas,
// so that every pixel is decoded, counted and resampled down to 1200 x 1200.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "logo/lanczos_resample.hpp"
#include "logo/logo_pipeline.hpp"
#include "logo/png_codec.hpp"

namespace {

using namespace tovrin::logo;

constexpr std::uint32_t kSide = 8192;

// Soft colour bands and an alpha ramp, with a transparent border pixel row so that the
// transparent mode is taken; compresses to a few megabytes.
std::vector<std::uint8_t> source_pixels(bool transparent) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(kSide) * kSide * 4);
    std::size_t i = 0;
    for (std::uint32_t y = 0; y < kSide; ++y) {
        for (std::uint32_t x = 0; x < kSide; ++x, i += 4) {
            px[i] = static_cast<std::uint8_t>(x >> 5);
            px[i + 1] = static_cast<std::uint8_t>(y >> 5);
            px[i + 2] = static_cast<std::uint8_t>(((x >> 7) ^ (y >> 7)) * 16);
            px[i + 3] = transparent ? static_cast<std::uint8_t>(64 + ((x + y) >> 7) % 192) : 255;
        }
    }
    return px;
}

const std::vector<std::uint8_t>& source_png(bool transparent) {
    static std::vector<std::uint8_t> png[2];
    auto& p = png[transparent ? 1 : 0];
    if (p.empty()) {
        const auto px = source_pixels(transparent);
        p = encode_png(px.data(), kSide, kSide, 4);
        std::fprintf(stderr, "source PNG (%s): %zu bytes\n", transparent ? "transparent" : "opaque", p.size());
    }
    return p;
}

void BM_DeriveLogo_8192_Transparent(benchmark::State& state) {
    const auto& png = source_png(true);
    for (auto _ : state) {
        DerivedLogo d = derive_logo(png);
        benchmark::DoNotOptimize(d.print_png.data());
    }
}
BENCHMARK(BM_DeriveLogo_8192_Transparent)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DeriveLogo_8192_Opaque(benchmark::State& state) {
    const auto& png = source_png(false);
    for (auto _ : state) {
        DerivedLogo d = derive_logo(png);
        benchmark::DoNotOptimize(d.print_png.data());
    }
}
BENCHMARK(BM_DeriveLogo_8192_Opaque)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DecodePng_8192(benchmark::State& state) {
    const auto& png = source_png(true);
    for (auto _ : state) {
        RgbaImage img = decode_png(png);
        benchmark::DoNotOptimize(img.pixels.get());
    }
}
BENCHMARK(BM_DecodePng_8192)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Lanczos_8192_To_1200_Premultiplied(benchmark::State& state) {
    const auto px = source_pixels(true);
    const RgbaView view{px.data(), kSide, kSide, static_cast<std::size_t>(kSide) * 4};
    for (auto _ : state) {
        RgbaImage out = resample_lanczos3(view, 1200, 1200, true);
        benchmark::DoNotOptimize(out.pixels.get());
    }
}
BENCHMARK(BM_Lanczos_8192_To_1200_Premultiplied)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
