/*
 * Checks payment_status as a pure calculation: each call passes a stored status, three paise
 * figures, a due date and a fixed "today", and the returned summary is compared field by field.
 * The first test runs a table of cases, many of them sitting on the border between two results.
 * The second feeds figures at the ends of the 64-bit range, where plain addition and subtraction
 * would overflow.
 */
#include <limits>

#include <gtest/gtest.h>

#include "invoicing/payment_status.hpp"

namespace tovrin::invoice {
namespace {

struct StatusCase {
    const char* what;
    const char* status;
    std::int64_t total, paid, tds;
    const char* due;
    const char* expected;
    std::int64_t balance;
};

TEST(PaymentStatus, FollowsTheRuleInOrder) {
    const char* today = "2026-04-02";
    // Several rows meet two conditions at once and so pin their precedence. With 100 of 10000
    // received and a due date of yesterday the result is overdue, not partially_paid. A past due
    // date does not make a settled or zero-total invoice overdue. A due date that cannot be read
    // counts as none.
    const StatusCase cases[] = {
        {"nothing received", "issued", 10000, 0, 0, "", "unpaid", 10000},
        {"part received", "issued", 10000, 4000, 0, "", "partially_paid", 6000},
        {"settled exactly", "issued", 10000, 6000, 4000, "", "paid", 0},
        {"settled by TDS only", "issued", 10000, 0, 10000, "2026-01-01", "paid", 0},
        {"more than the total", "issued", 10000, 9000, 5000, "", "paid", 0},
        {"due today is not overdue", "issued", 10000, 0, 0, "2026-04-02", "unpaid", 10000},
        {"due yesterday", "issued", 10000, 100, 0, "2026-04-01", "overdue", 9900},
        {"due date with spaces", "issued", 10000, 0, 0, " 2026-04-01 ", "overdue", 10000},
        {"blank due date", "issued", 10000, 0, 0, "   ", "unpaid", 10000},
        {"due date that is no date", "issued", 10000, 0, 0, "2026-02-30", "unpaid", 10000},
        {"day-first due date", "issued", 10000, 0, 0, "01-04-2026", "unpaid", 10000},
        {"zero total", "issued", 0, 0, 0, "2026-01-01", "unpaid", 0},
        {"cancelled with payments", "cancelled", 10000, 5000, 100, "2026-01-01", "none", 0},
        {"unknown status", "Issued", 10000, 0, 0, "", "none", 0},
    };
    for (const auto& c : cases) {
        PaymentSummary s = payment_status(c.status, c.total, c.paid, c.tds, c.due, today);
        EXPECT_EQ(s.status, c.expected) << c.what;
        EXPECT_EQ(s.balance_paise, c.balance) << c.what;
        // The received figures come back unchanged even where the balance is forced to 0: the
        // cancelled row still reports 5000 and 100.
        EXPECT_EQ(s.paid_paise, c.paid) << c.what;
        EXPECT_EQ(s.tds_paise, c.tds) << c.what;
    }
}

TEST(PaymentStatus, ExtremeStoredFiguresDoNotWrap) {
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    // min + min does not fit in 64 bits, and taking a negative receipt from max would pass max, so
    // the balance has to stop at max.
    PaymentSummary s = payment_status("issued", max, min, min, "", "2026-04-02");
    EXPECT_EQ(s.balance_paise, max);
    EXPECT_EQ(s.status, "unpaid");
    // A wrapped max + max would be -2 and look like nothing received; the expected result is paid
    // with balance 0.
    s = payment_status("issued", 100, max, max, "", "2026-04-02");
    EXPECT_EQ(s.status, "paid");
    EXPECT_EQ(s.balance_paise, 0);
}

}  // namespace
}  // namespace tovrin::invoice
