/*
 * Turns the bytes of a logo into a trimmed print PNG of limited size, a white knockout when the
 * source has transparency, and the measurements of the result. derive_checked runs the whole chain
 * in memory; one InkTest, settled from the decoded source, decides both where to crop and which
 * pixels are measured. derive_logo adds the handling of exhausted memory, and derive_logo_images
 * starts writing files only after the derivation has succeeded.
 */
#include "logo/logo_pipeline.hpp"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "assets/asset_store.hpp"
#include "logo/decode_image.hpp"
#include "logo/ink_rules.hpp"
#include "logo/lanczos_resample.hpp"
#include "logo/logo_error.hpp"
#include "logo/png_codec.hpp"
#include "util/digest.hpp"

namespace tovrin::logo {

namespace {

constexpr std::uint32_t kMaxDerivedSide = 1200;

struct InkBox {
    std::uint32_t left = 0, top = 0, right = 0, bottom = 0;  // inclusive
    // Both edges belong to the box, so left 10 and right 19 make a width of 10.
    std::uint32_t width() const { return right - left + 1; }
    std::uint32_t height() const { return bottom - top + 1; }
};

// The view borrows the pixels, so the image must outlive it.
RgbaView view_of(const RgbaImage& img) {
    return RgbaView{img.pixels.get(), img.width, img.height, img.row_bytes()};
}

// One pass over the source with a counter per row and per column; the box spans the rows and
// columns with at least two ink pixels.
InkBox find_ink_box(const RgbaView& img, const InkTest& test) {
    std::vector<std::uint32_t> rows(img.height, 0);
    std::vector<std::uint32_t> cols(img.width, 0);
    for (std::uint32_t y = 0; y < img.height; ++y) {
        const std::uint8_t* p = img.data + img.stride * y;
        std::uint32_t in_row = 0;
        for (std::uint32_t x = 0; x < img.width; ++x, p += 4) {
            const bool ink = is_ink_pixel(test, p);
            in_row += ink;
            cols[x] += ink;
        }
        rows[y] = in_row;
    }
    // A lone speck in a row or column cannot stretch the box. Both a row and a column must
    // qualify, or the logo counts as empty.
    auto inked = [](std::uint32_t n) { return n >= 2; };
    const auto top = std::find_if(rows.begin(), rows.end(), inked);
    const auto left = std::find_if(cols.begin(), cols.end(), inked);
    if (top == rows.end() || left == cols.end()) fail_logo(LogoError::NoContent);
    const auto bottom = std::find_if(rows.rbegin(), rows.rend(), inked);
    const auto right = std::find_if(cols.rbegin(), cols.rend(), inked);
    InkBox box;
    box.top = static_cast<std::uint32_t>(top - rows.begin());
    box.left = static_cast<std::uint32_t>(left - cols.begin());
    // Turns a reverse position into an index: with 10 rows and the last inked one at 7, rend -
    // bottom is 8, less 1 is 7.
    box.bottom = static_cast<std::uint32_t>(rows.rend() - bottom - 1);
    box.right = static_cast<std::uint32_t>(cols.rend() - right - 1);
    return box;
}

// The lower bound keeps a very flat logo from vanishing: a crop of 8000 x 3 has the scale 0.15,
// and 0.45 would round to a height of 0.
std::uint32_t scaled_side(std::uint32_t side, double scale) {
    const long long n = std::llround(side * scale);
    return static_cast<std::uint32_t>(std::clamp<long long>(n, 1, kMaxDerivedSide));
}

// The rows of a crop lie a full source row apart, so they are copied one by one. The result owns
// its pixels and may outlive the source.
RgbaImage copy_view(const RgbaView& v) {
    RgbaImage out = allocate_rgba(v.width, v.height);
    for (std::uint32_t y = 0; y < v.height; ++y)
        std::copy_n(v.data + v.stride * y, out.row_bytes(), out.row(y));
    return out;
}

// Alpha from 6 to 249 is kept, which preserves soft edges. Nearly clear pixels lose their colour
// too, so that no invisible colour is left in the print image.
void clean_alpha(RgbaImage& img) {
    std::uint8_t* p = img.pixels.get();
    const std::size_t n = static_cast<std::size_t>(img.width) * img.height;
    for (std::size_t i = 0; i < n; ++i, p += 4) {
        if (p[3] >= 250) {
            p[3] = 255;
        } else if (p[3] < 6) {
            p[0] = p[1] = p[2] = p[3] = 0;
        }
    }
}

// Alpha is left alone. A channel of 200 becomes 198, while 0 and 255 map to themselves, so pure
// black and white survive.
void quantise_colours(RgbaImage& img) {
    std::uint8_t* p = img.pixels.get();
    const std::size_t n = static_cast<std::size_t>(img.width) * img.height;
    for (std::size_t i = 0; i < n; ++i, p += 4)
        for (int c = 0; c < 3; ++c) p[c] = quantise_channel(p[c]);
}

LogoMetrics measure(const RgbaImage& img, const InkTest& test) {
    LogoMetrics m;
    m.width = img.width;
    m.height = img.height;
    std::uint64_t n = 0;
    std::uint64_t sum[3] = {0, 0, 0};
    const std::uint8_t* p = img.pixels.get();
    const std::size_t count = static_cast<std::size_t>(img.width) * img.height;
    for (std::size_t i = 0; i < count; ++i, p += 4) {
        if (!is_ink_pixel(test, p)) continue;
        ++n;
        for (int c = 0; c < 3; ++c) sum[c] += p[c];
    }
    // Scaling can leave no ink at all; the mean then stays at 0, 0, 0. Adding n / 2 rounds to
    // nearest: a sum of 7 over 2 pixels gives 4.
    if (n > 0)
        for (int c = 0; c < 3; ++c) m.mean_color[c] = static_cast<int>((sum[c] + n / 2) / n);
    m.ink_density = static_cast<double>(n) / (static_cast<double>(img.width) * img.height);
    m.aspect = static_cast<double>(img.width) / img.height;
    m.kind = logo_kind_for_aspect(m.aspect);
    m.has_alpha = test.transparent;
    m.opaque_background = !test.transparent;
    return m;
}

std::vector<std::uint8_t> rgba_to_rgb(const RgbaImage& img) {
    const std::size_t n = static_cast<std::size_t>(img.width) * img.height;
    std::vector<std::uint8_t> rgb(n * 3);
    const std::uint8_t* p = img.pixels.get();
    for (std::size_t i = 0; i < n; ++i) {
        rgb[i * 3] = p[i * 4];
        rgb[i * 3 + 1] = p[i * 4 + 1];
        rgb[i * 3 + 2] = p[i * 4 + 2];
    }
    return rgb;
}

DerivedLogo derive_checked(std::span<const std::uint8_t> source) {
    // The size is checked before the format is sniffed or a decoder sees the bytes.
    if (source.size() > kMaxLogoBytes) fail_logo(LogoError::TooLarge);
    const auto kind = sniff_image_kind(source);
    if (!kind) fail_logo(LogoError::UnsupportedFormat);

    DerivedLogo out;
    out.source_kind = *kind;
    InkTest test;
    RgbaImage derived;
    {
        // Decoded pixels at the side limit take 8192 x 8192 x 4 bytes, or 256 MiB, so they live
        // only in this block. Whatever is needed later must be copied out of it.
        RgbaImage decoded = decode_image(*kind, source);
        const RgbaView whole = view_of(decoded);
        // A decoder that already knows the image is opaque saves the scan over every alpha value.
        test.transparent = !decoded.known_opaque && has_transparency(whole);
        if (!test.transparent) test.background = corner_background(whole);

        const InkBox box = find_ink_box(whole, test);
        // The crop is only a pointer into the decoded image, with the stride of the full image;
        // nothing is copied yet.
        const RgbaView crop{decoded.row(box.top) + static_cast<std::size_t>(box.left) * 4, box.width(), box.height(),
                            whole.stride};
        const std::uint32_t longer = std::max(crop.width, crop.height);
        // Logos are only ever reduced: a crop of 3000 x 1000 becomes 1200 x 400, while one of 500
        // x 200 keeps its size.
        if (longer > kMaxDerivedSide) {
            const double scale = static_cast<double>(kMaxDerivedSide) / longer;
            // Premultiplying keeps the hidden colour of clear pixels from bleeding into the edges.
            derived = resample_lanczos3(crop, scaled_side(crop.width, scale), scaled_side(crop.height, scale),
                                        test.transparent);
        } else {
            derived = copy_view(crop);
        }
        out.metrics.source_width = decoded.width;
        out.metrics.source_height = decoded.height;
    }  // the decoded source is released here

    // Cleaning comes after the resampling, which creates new alpha values, and before the
    // measuring and the knockout, so both use the final alpha.
    if (test.transparent) clean_alpha(derived);
    quantise_colours(derived);
    // measure returns a fresh struct whose source size is 0, so the two values are carried across
    // the assignment.
    const std::uint32_t source_width = out.metrics.source_width;
    const std::uint32_t source_height = out.metrics.source_height;
    out.metrics = measure(derived, test);
    out.metrics.source_width = source_width;
    out.metrics.source_height = source_height;

    if (test.transparent) {
        // Only the alpha carries the shape here; even fully clear pixels become white.
        RgbaImage knockout = copy_view(view_of(derived));
        std::uint8_t* p = knockout.pixels.get();
        for (std::size_t i = 0, n = static_cast<std::size_t>(knockout.width) * knockout.height; i < n; ++i, p += 4)
            p[0] = p[1] = p[2] = 255;
        out.knockout_png = encode_png(knockout.pixels.get(), knockout.width, knockout.height, 4);
        out.print_png = encode_png(derived.pixels.get(), derived.width, derived.height, 4);
    } else {
        const std::vector<std::uint8_t> rgb = rgba_to_rgb(derived);
        out.print_png = encode_png(rgb.data(), derived.width, derived.height, 3);
    }
    return out;
}

}  // namespace

DerivedLogo derive_logo(std::span<const std::uint8_t> source) {
    try {
        return derive_checked(source);
    } catch (const std::bad_alloc&) {
        // Running out of memory thus reaches the user as a sentence, like the other failures.
        fail_logo(LogoError::Decode, "not enough memory");
    }
}

// The key depends on the source bytes alone, so the same logo leads to the same file names.
std::string logo_file_key(std::span<const std::uint8_t> source) {
    return sha256_hex(source.data(), source.size()).substr(0, 8);
}

LogoPaths derive_logo_images(const std::filesystem::path& data_dir, std::span<const std::uint8_t> source,
                             const std::optional<std::string>& original_path) {
    DerivedLogo derived = derive_logo(source);
    const std::string key = logo_file_key(source);
    LogoPaths paths;
    // A path from the caller is passed through as it is, and no original is written.
    if (original_path) {
        paths.original_path = *original_path;
    } else {
        const std::string name =
            "logo-" + key + "-original." + std::string(image_kind_extension(derived.source_kind));
        paths.original_path = write_asset_file(data_dir, name, source.data(), source.size());
    }
    paths.print_path = write_asset_file(data_dir, "logo-" + key + "-print.png", derived.print_png);
    if (derived.knockout_png)
        paths.knockout_path = write_asset_file(data_dir, "logo-" + key + "-knockout.png", *derived.knockout_png);
    paths.metrics = std::move(derived.metrics);
    return paths;
}

}  // namespace tovrin::logo
