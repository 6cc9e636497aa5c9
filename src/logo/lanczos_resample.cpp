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

// Four channels of one pixel (GCC and Clang vector extension; plain SSE2 on x86-64).
typedef float Pixel4 __attribute__((vector_size(16)));

inline std::uint8_t to_byte(float v) {
    v += 0.5f;
    if (!(v > 0.0f)) return 0;
    if (v >= 255.0f) return 255;
    return static_cast<std::uint8_t>(v);
}

// One source row as floats, premultiplied when asked.
void load_row(const std::uint8_t* s, std::uint32_t width, bool premultiply, Pixel4* row) {
    for (std::uint32_t x = 0; x < width; ++x, s += 4) {
        if (premultiply) {
            const unsigned a = s[3];
            row[x] = Pixel4{static_cast<float>((s[0] * a + 127) / 255), static_cast<float>((s[1] * a + 127) / 255),
                            static_cast<float>((s[2] * a + 127) / 255), static_cast<float>(a)};
        } else {
            row[x] = Pixel4{static_cast<float>(s[0]), static_cast<float>(s[1]), static_cast<float>(s[2]),
                            static_cast<float>(s[3])};
        }
    }
}

// The vertical kernel turned around: for every source row, the output rows it feeds and the
// weight it has in each.
struct RowContributions {
    std::vector<std::uint32_t> begin;  // per source row, into `to` and `weight`; one extra at the end
    std::vector<std::uint32_t> to;
    std::vector<float> weight;
};

RowContributions invert(const AxisKernel& k, std::uint32_t in) {
    RowContributions rc;
    std::vector<std::uint32_t> count(in + 1, 0);
    for (std::size_t j = 0; j < k.first.size(); ++j)
        for (std::uint32_t t = 0; t < k.count[j]; ++t) ++count[k.first[j] + t];
    rc.begin.assign(in + 1, 0);
    for (std::uint32_t r = 0; r < in; ++r) rc.begin[r + 1] = rc.begin[r] + count[r];
    rc.to.resize(rc.begin[in]);
    rc.weight.resize(rc.begin[in]);
    std::vector<std::uint32_t> fill(rc.begin.begin(), rc.begin.end() - 1);
    for (std::size_t j = 0; j < k.first.size(); ++j) {
        for (std::uint32_t t = 0; t < k.count[j]; ++t) {
            const std::uint32_t r = k.first[j] + t;
            rc.to[fill[r]] = static_cast<std::uint32_t>(j);
            rc.weight[fill[r]] = k.weights[j * k.taps + t];
            ++fill[r];
        }
    }
    return rc;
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

// Each source row is read once: filtered horizontally into a row of the new width, then added
// with its vertical weights into the output rows it feeds. The accumulators hold the whole
// output in floats (at most 1200 x 1200 pixels here), so no intermediate image of the source's
// height is kept.
RgbaImage resample_lanczos3(const RgbaView& src, std::uint32_t out_width, std::uint32_t out_height, bool premultiply) {
    const AxisKernel kh = make_kernel(src.width, out_width);
    const AxisKernel kv = make_kernel(src.height, out_height);
    const RowContributions feeds = invert(kv, src.height);

    std::vector<Pixel4> acc(static_cast<std::size_t>(out_width) * out_height, Pixel4{0, 0, 0, 0});
    std::vector<Pixel4> row(src.width);
    std::vector<Pixel4> filtered(out_width);
    for (std::uint32_t y = 0; y < src.height; ++y) {
        if (feeds.begin[y] == feeds.begin[y + 1]) continue;
        load_row(src.data + src.stride * y, src.width, premultiply, row.data());
        for (std::uint32_t i = 0; i < out_width; ++i) {
            const float* w = &kh.weights[i * kh.taps];
            const Pixel4* p = &row[kh.first[i]];
            Pixel4 sum{0, 0, 0, 0};
            for (std::uint32_t t = 0; t < kh.count[i]; ++t) sum += w[t] * p[t];
            // Rounded to 8 bits between the passes, as the common resamplers do.
            filtered[i] = Pixel4{static_cast<float>(to_byte(sum[0])), static_cast<float>(to_byte(sum[1])),
                                 static_cast<float>(to_byte(sum[2])), static_cast<float>(to_byte(sum[3]))};
        }
        for (std::uint32_t f = feeds.begin[y]; f < feeds.begin[y + 1]; ++f) {
            Pixel4* out = &acc[static_cast<std::size_t>(feeds.to[f]) * out_width];
            const float w = feeds.weight[f];
            for (std::uint32_t i = 0; i < out_width; ++i) out[i] += w * filtered[i];
        }
    }

    RgbaImage out = allocate_rgba(out_width, out_height);
    std::uint8_t* d = out.pixels.get();
    for (const Pixel4& p : acc) {
        for (int c = 0; c < 4; ++c) *d++ = to_byte(p[c]);
    }
    if (premultiply) unpremultiply(out);
    return out;
}

}  // namespace tovrin::logo
