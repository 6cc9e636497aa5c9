/*
 * Judges a logo's pixels by row, stepping by the view's stride: whether any are see-through, and
 * what the background colour is.
 */
#include "logo/ink_rules.hpp"

#include <algorithm>
#include <vector>

namespace tovrin::logo {

// Alpha from 250 to 255 counts as opaque, so near-opaque pixels do not make an image transparent.
bool has_transparency(const RgbaView& img) {
    for (std::uint32_t y = 0; y < img.height; ++y) {
        const std::uint8_t* p = img.data + img.stride * y;
        for (std::uint32_t x = 0; x < img.width; ++x)
            if (p[x * 4 + 3] < 250) return true;
    }
    return false;
}

Rgb corner_background(const RgbaView& img) {
    // Images under 4 pixels wide or high use smaller patches, which may overlap; the image must
    // not be empty.
    const std::uint32_t pw = std::min<std::uint32_t>(img.width, 4);
    const std::uint32_t ph = std::min<std::uint32_t>(img.height, 4);
    const std::uint32_t corners[4][2] = {
        {0, 0}, {img.width - pw, 0}, {0, img.height - ph}, {img.width - pw, img.height - ph}};
    std::array<std::vector<std::uint8_t>, 3> samples;
    for (auto& s : samples) s.reserve(64);
    for (const auto& corner : corners) {
        for (std::uint32_t y = corner[1]; y < corner[1] + ph; ++y) {
            const std::uint8_t* row = img.data + img.stride * y;
            for (std::uint32_t x = corner[0]; x < corner[0] + pw; ++x)
                for (int c = 0; c < 3; ++c) samples[c].push_back(row[x * 4 + c]);
        }
    }
    Rgb bg{};
    for (int c = 0; c < 3; ++c) {
        auto& s = samples[c];
        std::sort(s.begin(), s.end());
        // The upper median of up to 64 samples per channel: ink filling one corner, 16 samples,
        // cannot outvote three plain ones.
        bg[c] = s[s.size() / 2];
    }
    return bg;
}

}  // namespace tovrin::logo
