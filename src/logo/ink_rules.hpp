#pragma once
// What counts as ink in a logo, and the colour rules of the derived image.
#include <array>
#include <cstdint>

#include "logo/lanczos_resample.hpp"

namespace tovrin::logo {

using Rgb = std::array<std::uint8_t, 3>;

// Transparent mode judges ink by alpha; opaque mode by the distance from the background colour.
struct InkTest {
    bool transparent = false;
    Rgb background{255, 255, 255};
};

// Transparent: alpha above 32. Opaque: squared RGB distance from the background above 576.
inline bool is_ink_pixel(const InkTest& test, const std::uint8_t* px) {
    if (test.transparent) return px[3] > 32;
    const int dr = px[0] - test.background[0];
    const int dg = px[1] - test.background[1];
    const int db = px[2] - test.background[2];
    return dr * dr + dg * dg + db * db > 576;
}

// Any alpha below 250 makes the source transparent.
bool has_transparency(const RgbaView& img);

// The per-channel median of four corner patches of up to 4 x 4 pixels.
Rgb corner_background(const RgbaView& img);

// Six-bit colour: q = (c * 63 + 127) / 255, back as (q * 255 + 31) / 63.
inline std::uint8_t quantise_channel(std::uint8_t c) {
    const unsigned q = (c * 63u + 127u) / 255u;
    return static_cast<std::uint8_t>((q * 255u + 31u) / 63u);
}

}  // namespace tovrin::logo
