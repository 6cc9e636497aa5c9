/*
 * Prices invoice lines in paise and tests them for errors. invoice_totals sums line_amount_paise
 * over the lines, clamps the discount, taxes the rest with cgst_half_paise or igst_paise and adds
 * up in 128 bits. It does not call check_line_items, so a caller that wants bad lines reported by
 * number runs that separately.
 */
#include "gst/invoice_arithmetic.hpp"

#include <cmath>

#include <fmt/format.h>

#include "gst/units.hpp"
#include "util/app_error.hpp"

namespace tovrin::gst {

namespace {

Paise saturate_i128(Int128 v) {
    if (v > static_cast<Int128>(kPaiseMax)) return kPaiseMax;
    if (v < static_cast<Int128>(kPaiseMin)) return kPaiseMin;
    return static_cast<Paise>(v);
}

[[noreturn]] void too_large() { throw AppError("The invoice amounts are too large to compute"); }

}  // namespace

std::string_view tax_type_name(TaxType t) {
    switch (t) {
        case TaxType::CgstSgst: return "cgst_sgst";
        case TaxType::Igst: return "igst";
        case TaxType::None: break;
    }
    return "none";
}

std::optional<TaxType> parse_tax_type(std::string_view text) {
    if (text == "none") return TaxType::None;
    if (text == "cgst_sgst") return TaxType::CgstSgst;
    if (text == "igst") return TaxType::Igst;
    return std::nullopt;
}

Paise line_amount_paise(const InvoiceItem& line) {
    // A rate of 10.006 becomes 1001 paise before the multiplication, so 100 units give 100100
    // paise, not 100060. An unknown mode is priced as a fixed line here; check_line_items is what
    // rejects it.
    if (line.mode == "rate") {
        Paise rate_paise = rupees_to_paise(line.rate);
        return round_half_away_saturating(static_cast<double>(rate_paise) * line.quantity);
    }
    return rupees_to_paise(line.amount);
}

// Division of the 128-bit product truncates toward zero, as C++ integer division does.
Paise cgst_half_paise(Paise taxable, std::int64_t rate_bp) {
    // Widened before multiplying: two 64-bit factors give at most 2^126, so neither the product
    // nor the rounding addend overflows.
    Int128 p = static_cast<Int128>(taxable) * static_cast<Int128>(rate_bp);
    return saturate_i128((p + 10'000) / 20'000);
}

// Taxable 10005 at 1800 gives 18014000 / 10000 = 1801, while cgst_half_paise gives 900 per half,
// 1800 together, so the two kinds can differ by a paisa.
Paise igst_paise(Paise taxable, std::int64_t rate_bp) {
    Int128 p = static_cast<Int128>(taxable) * static_cast<Int128>(rate_bp);
    return saturate_i128((p + 5'000) / 10'000);
}

InvoiceTotals invoice_totals(std::span<const InvoiceItem> lines, Paise discount, TaxType type, std::int64_t rate_bp) {
    InvoiceTotals t;
    for (const auto& line : lines) {
        // Every partial sum must fit: an overflow midway is refused even if a later negative line
        // would bring it back.
        if (!checked_add(t.subtotal, line_amount_paise(line), t.subtotal)) too_large();
    }
    if (discount < 0) {
        t.discount = 0;
    } else {
        // A negative subtotal caps the discount at 0. A discount of 5000 on a subtotal of 3000
        // becomes 3000 and leaves taxable at 0.
        Paise cap = t.subtotal < 0 ? 0 : t.subtotal;
        t.discount = discount < cap ? discount : cap;
    }
    t.taxable = t.subtotal - t.discount;  // discount is within 0..max(subtotal, 0): no overflow
    switch (type) {
        case TaxType::CgstSgst:
            t.cgst = cgst_half_paise(t.taxable, rate_bp);
            t.sgst = t.cgst;
            break;
        case TaxType::Igst: t.igst = igst_paise(t.taxable, rate_bp); break;
        case TaxType::None: break;
    }
    // Casting the first operand makes each addition 128-bit, so the range test below sees the
    // exact sum.
    Int128 total = static_cast<Int128>(t.taxable) + t.cgst + t.sgst + t.igst;
    if (total > static_cast<Int128>(kPaiseMax) || total < static_cast<Int128>(kPaiseMin)) too_large();
    t.total = static_cast<Paise>(total);
    return t;
}

std::optional<std::string> check_line_items(std::span<const InvoiceItem> lines) {
    if (lines.empty()) return std::string("Add at least one line item");
    std::size_t n = 0;
    for (const auto& line : lines) {
        ++n;
        if (line.mode == "rate") {
            // `!(x >= 0)` also catches NaN; minus zero passes.
            if (!std::isfinite(line.rate) || !(line.rate >= 0) || line.rate > kLineValueLimit ||
                !std::isfinite(line.quantity) || !(line.quantity >= 0)) {
                return fmt::format("Line {}: rate and quantity must be positive numbers", n);
            }
            if (line.quantity > kLineValueLimit) return fmt::format("Line {}: quantity is too large", n);
            if (auto err = validate_unit(line.unit)) return fmt::format("Line {}: {}", n, *err);
            // Rate and quantity both at their limits would make 10^24 paise; the amount saturates
            // at kPaiseMax, which the upper limit below still catches.
            Paise amount = line_amount_paise(line);
            // Positive inputs can still round to nothing: a rate of 0.004 is 0 paise.
            if (amount <= 0) return fmt::format("Line {}: amount must be greater than zero", n);
            // Compared in paise, so no division blurs the boundary.
            if (amount > kLineAmountLimitPaise) return fmt::format("Line {}: amount is too large", n);
        } else if (line.mode == "fixed") {
            if (!std::isfinite(line.amount) || !(line.amount >= 0) || line.amount > kLineValueLimit) {
                return fmt::format("Line {}: amount must be zero or more", n);
            }
        } else {
            return fmt::format("Line {}: unknown line type \"{}\"", n, line.mode);
        }
    }
    return std::nullopt;
}

}  // namespace tovrin::gst
