#pragma once
// Money in the core: a signed 64-bit count of paise. Rupee amounts arrive as floating point
// and are converted here, rounding halves away from zero and saturating instead of overflowing.
#include <cstdint>

namespace tovrin::gst {

using Paise = std::int64_t;

// 128-bit intermediates of the tax products.
__extension__ typedef __int128 Int128;

inline constexpr Paise kPaiseMax = INT64_MAX;
inline constexpr Paise kPaiseMin = INT64_MIN;

// A floating-point value taken to 64 bits: NaN gives 0, values beyond the range give its ends.
// Assumes the value is already whole (the fraction, if any, is truncated).
std::int64_t saturating_i64(double v);

// Rounds to the nearest whole number, halves away from zero, then saturates to 64 bits.
std::int64_t round_half_away_saturating(double v);

// Rupees (floating point) to paise: ×100, rounded half away from zero, saturating.
// 12.345 gives 1235, -12.345 gives -1235.
Paise rupees_to_paise(double rupees);

// A percent rate in basis points, by the same rule: 18 gives 1800, 2.5 gives 250, 0.125 gives 13.
std::int64_t percent_to_basis_points(double percent);

// Paise back to rupees as floating point (the stored invoice columns).
double paise_to_rupees(Paise p);

// Checked addition: false when the exact sum does not fit in 64 bits (`out` is then untouched).
bool checked_add(Paise a, Paise b, Paise& out);

}  // namespace tovrin::gst
