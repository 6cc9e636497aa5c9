#pragma once
// The payment position of an invoice: what was received, what TDS was kept back, what is
// still owed, and the status the screens show. Shared by the invoice record and the list.
#include <cstdint>
#include <string>
#include <string_view>

namespace tovrin::invoice {

struct PaymentSummary {
    std::string status = "none";  // "none", "paid", "overdue", "partially_paid", "unpaid"
    std::int64_t paid_paise = 0;
    std::int64_t tds_paise = 0;
    std::int64_t balance_paise = 0;
};

// `today` is the calendar date at UTC+05:30 ("%Y-%m-%d"), taken once by the caller.
PaymentSummary payment_status(std::string_view status, std::int64_t total_paise, std::int64_t paid_paise,
                              std::int64_t tds_paise, std::string_view due_date, std::string_view today);

}  // namespace tovrin::invoice
