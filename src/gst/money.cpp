#include "gst/money.hpp"

#include <cmath>

namespace tovrin::gst {

std::int64_t saturating_i64(double v) {
    if (std::isnan(v)) return 0;
    // 2^63 is exactly representable; every double below it (and at or above -2^63) fits.
    constexpr double kTwo63 = 9223372036854775808.0;
    if (v >= kTwo63) return kPaiseMax;
    if (v < -kTwo63) return kPaiseMin;
    return static_cast<std::int64_t>(v);
}

std::int64_t round_half_away_saturating(double v) {
    // std::round rounds halves away from zero; infinities and NaN pass through to the saturation.
    return saturating_i64(std::round(v));
}

Paise rupees_to_paise(double rupees) { return round_half_away_saturating(rupees * 100.0); }

std::int64_t percent_to_basis_points(double percent) { return round_half_away_saturating(percent * 100.0); }

double paise_to_rupees(Paise p) { return static_cast<double>(p) / 100.0; }

bool checked_add(Paise a, Paise b, Paise& out) {
    Paise r = 0;
    if (__builtin_add_overflow(a, b, &r)) return false;
    out = r;
    return true;
}

}  // namespace tovrin::gst
