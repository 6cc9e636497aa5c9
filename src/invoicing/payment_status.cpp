/*
 * Works out balance and status from figures passed in, with no database access. An invoice whose
 * status is not "issued" owes nothing; otherwise cash and TDS together count against the total.
 */
#include "invoicing/payment_status.hpp"

#include <limits>

#include "util/clock.hpp"
#include "util/text.hpp"

namespace tovrin::invoice {

namespace {

__extension__ typedef __int128 Int128;

// Values beyond the 64-bit range stop at its nearest end instead of wrapping.
std::int64_t clamp_to_i64(Int128 v) {
    constexpr Int128 lo = std::numeric_limits<std::int64_t>::min();
    constexpr Int128 hi = std::numeric_limits<std::int64_t>::max();
    if (v < lo) return std::numeric_limits<std::int64_t>::min();
    if (v > hi) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(v);
}

// Year-first dates of fixed width sort as text. The due day itself is not late, and a blank or
// malformed due date is never past due.
bool is_past_due(std::string_view due_date, std::string_view today) {
    std::string due = trim(due_date);
    if (!is_calendar_date(due)) return false;
    return std::string_view(due) < today;
}

}  // namespace

PaymentSummary payment_status(std::string_view status, std::int64_t total_paise, std::int64_t paid_paise,
                              std::int64_t tds_paise, std::string_view due_date, std::string_view today) {
    PaymentSummary s;
    s.paid_paise = paid_paise;
    s.tds_paise = tds_paise;
    if (status != "issued") {
        s.status = "none";
        s.balance_paise = 0;
        return s;
    }
    // 128-bit sums: stored figures written outside the commands cannot make this wrap.
    Int128 settled = static_cast<Int128>(paid_paise) + tds_paise;
    Int128 outstanding = static_cast<Int128>(total_paise) - settled;
    s.balance_paise = outstanding > 0 ? clamp_to_i64(outstanding) : 0;
    // Of 118000 paise, 100000 paid plus 10000 TDS leaves 8000: partially paid, or overdue once the
    // date has passed. A zero total with no payments stays "unpaid".
    if (outstanding <= 0 && total_paise > 0) {
        s.status = "paid";
    } else if (outstanding > 0 && is_past_due(due_date, today)) {
        s.status = "overdue";
    } else {
        s.status = settled > 0 ? "partially_paid" : "unpaid";
    }
    return s;
}

}  // namespace tovrin::invoice
