#pragma once
// Invoice arithmetic in whole paise: line amounts, totals with the GST split, and the line
// checks that keep every amount inside the limits of this arithmetic. Pure functions.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gst/invoice_input.hpp"
#include "gst/money.hpp"

namespace tovrin::gst {

// Limits of one line: rate, quantity and fixed amount at most 10^11 (rupees or units); the
// computed line amount at most 10^13 paise.
inline constexpr double kLineValueLimit = 100'000'000'000.0;
inline constexpr Paise kLineAmountLimitPaise = 10'000'000'000'000;

enum class TaxType { None, CgstSgst, Igst };

// "none", "cgst_sgst", "igst".
std::string_view tax_type_name(TaxType t);
// Exact match of the three names; nothing otherwise.
std::optional<TaxType> parse_tax_type(std::string_view text);

struct InvoiceTotals {
    Paise subtotal = 0;  // sum of the line amounts
    Paise discount = 0;  // the discount applied, clamped to 0..subtotal
    Paise taxable = 0;   // subtotal - discount
    Paise cgst = 0;      // cgst_sgst only
    Paise sgst = 0;      // always equal to cgst
    Paise igst = 0;      // igst only
    Paise total = 0;     // taxable + cgst + sgst + igst
    bool operator==(const InvoiceTotals&) const = default;
};

// A "rate" line (exact bytes): the rate rounded to paise first, times the quantity, rounded half
// away from zero, saturating. Every other mode: the amount in paise.
Paise line_amount_paise(const InvoiceItem& line);

// The tax of one kind on a taxable value, from a 128-bit product, rounded half up on its own.
// CGST (= SGST) is (taxable × bp + 10000) div 20000; IGST (taxable × bp + 5000) div 10000.
Paise cgst_half_paise(Paise taxable, std::int64_t rate_bp);
Paise igst_paise(Paise taxable, std::int64_t rate_bp);

// The totals of an invoice. `discount` is in paise, the rate in basis points (percent_to_basis_points).
// A subtotal or total beyond the 64-bit range is refused with AppError
// "The invoice amounts are too large to compute" instead of wrapping.
InvoiceTotals invoice_totals(std::span<const InvoiceItem> lines, Paise discount, TaxType type, std::int64_t rate_bp);

// Nothing, or the first error text over the lines in order ("Add at least one line item",
// "Line {n}: ...").
std::optional<std::string> check_line_items(std::span<const InvoiceItem> lines);

}  // namespace tovrin::gst
