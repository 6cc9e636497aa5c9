#include "logo/lanczos_resample.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace tovrin::logo {

namespace {

double sinc(double x) {
    if (x == 0.0) return 1.0;
    x *= std::numbers::pi;
    return std::sin(x) / x;
}

double lanczos3(double x) {
    if (x > -3.0 && x < 3.0) return sinc(x) * sinc(x / 3.0);
    return 0.0;
}

// The weights of one axis: output sample i reads `count[i]` input samples from `first[i]`,
// with the weights at weights[i * taps ...].
struct AxisKernel {
    std::vector<std::uint32_t> first;
    std::vector<std::uint32_t> count;
    std::vector<float> weights;
    std::size_t taps = 1;
};

AxisKernel make_kernel(std::uint32_t in, std::uint32_t out) {
    AxisKernel k;
    k.first.resize(out);
    k.count.resize(out);
    if (in == out) {  // identity: one tap of weight 1
        k.weights.assign(out, 1.0f);
        for (std::uint32_t i = 0; i < out; ++i) {
            k.first[i] = i;
            k.count[i] = 1;
        }
        return k;
    }
    const double scale = static_cast<double>(in) / out;
    const double filter_scale = std::max(scale, 1.0);
    const double support = 3.0 * filter_scale;
    k.taps = static_cast<std::size_t>(std::ceil(support)) * 2 + 1;
    k.weights.assign(k.taps * out, 0.0f);
    std::vector<double> w(k.taps);
    for (std::uint32_t i = 0; i < out; ++i) {
        const double center = (i + 0.5) * scale;
        const long lo = std::max(0L, static_cast<long>(center - support + 0.5));
        const long hi = std::min(static_cast<long>(in), static_cast<long>(center + support + 0.5));
        const std::size_t n = static_cast<std::size_t>(std::max(0L, hi - lo));
        const std::size_t used = std::min(n, k.taps);
        double sum = 0.0;
        for (std::size_t t = 0; t < used; ++t) {
            w[t] = lanczos3((static_cast<double>(lo) + static_cast<double>(t) - center + 0.5) / filter_scale);
            sum += w[t];
        }
        for (std::size_t t = 0; t < used; ++t)
            k.weights[i * k.taps + t] = static_cast<float>(sum != 0.0 ? w[t] / sum : w[t]);
        k.first[i] = static_cast<std::uint32_t>(lo);
        k.count[i] = static_cast<std::uint32_t>(used);
    }
    return k;
}

inline std::uint8_t to_byte(float v) {
    v += 0.5f;
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<std::uint8_t>(v);
}

// Horizontal pass: every source row to out_width pixels, premultiplying on the way.
void horizontal_pass(const RgbaView& src, const AxisKernel& k, std::uint32_t out_width, bool premultiply,
                     std::uint8_t* dst) {
    std::vector<float> row(static_cast<std::size_t>(src.width) * 4);
    const std::size_t dst_stride = static_cast<std::size_t>(out_width) * 4;
    for (std::uint32_t y = 0; y < src.height; ++y) {
        const std::uint8_t* s = src.data + src.stride * y;
        if (premultiply) {
            for (std::size_t x = 0; x < src.width; ++x) {
                const unsigned a = s[x * 4 + 3];
                for (int c = 0; c < 3; ++c) row[x * 4 + c] = static_cast<float>((s[x * 4 + c] * a + 127) / 255);
                row[x * 4 + 3] = static_cast<float>(a);
            }
        } else {
            for (std::size_t i = 0; i < row.size(); ++i) row[i] = s[i];
        }
        std::uint8_t* d = dst + dst_stride * y;
        for (std::uint32_t i = 0; i < out_width; ++i) {
            const float* w = &k.weights[i * k.taps];
            const float* p = &row[static_cast<std::size_t>(k.first[i]) * 4];
            float acc[4] = {0, 0, 0, 0};
            for (std::uint32_t t = 0; t < k.count[i]; ++t, p += 4) {
                for (int c = 0; c < 4; ++c) acc[c] += w[t] * p[c];
            }
            for (int c = 0; c < 4; ++c) d[i * 4 + c] = to_byte(acc[c]);
        }
    }
}

// Vertical pass: rows of `width` pixels from src (in_height rows) to out_height rows.
void vertical_pass(const std::uint8_t* src, std::uint32_t width, const AxisKernel& k, std::uint32_t out_height,
                   std::uint8_t* dst) {
    const std::size_t stride = static_cast<std::size_t>(width) * 4;
    std::vector<float> acc(stride);
    for (std::uint32_t j = 0; j < out_height; ++j) {
        std::fill(acc.begin(), acc.end(), 0.0f);
        const float* w = &k.weights[j * k.taps];
        for (std::uint32_t t = 0; t < k.count[j]; ++t) {
            const std::uint8_t* s = src + stride * (k.first[j] + t);
            const float wt = w[t];
            for (std::size_t x = 0; x < stride; ++x) acc[x] += wt * static_cast<float>(s[x]);
        }
        std::uint8_t* d = dst + stride * j;
        for (std::size_t x = 0; x < stride; ++x) d[x] = to_byte(acc[x]);
    }
}

void unpremultiply(RgbaImage& img) {
    std::uint8_t* p = img.pixels.get();
    const std::size_t n = static_cast<std::size_t>(img.width) * img.height;
    for (std::size_t i = 0; i < n; ++i, p += 4) {
        const unsigned a = p[3];
        if (a == 0) continue;
        for (int c = 0; c < 3; ++c) p[c] = static_cast<std::uint8_t>(std::min(255u, (p[c] * 255u + a / 2) / a));
    }
}

}  // namespace

RgbaImage resample_lanczos3(const RgbaView& src, std::uint32_t out_width, std::uint32_t out_height, bool premultiply) {
    const AxisKernel kh = make_kernel(src.width, out_width);
    const AxisKernel kv = make_kernel(src.height, out_height);
    // The intermediate holds every source row at the new width.
    auto middle = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(out_width) * 4 * src.height);
    horizontal_pass(src, kh, out_width, premultiply, middle.get());
    RgbaImage out = allocate_rgba(out_width, out_height);
    vertical_pass(middle.get(), out_width, kv, out_height, out.pixels.get());
    middle.reset();
    if (premultiply) unpremultiply(out);
    return out;
}

}  // namespace tovrin::logo
