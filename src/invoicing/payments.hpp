#pragma once
// Payments received against an issued invoice: cash and tax deducted at source, in paise.
#include <cstdint>
#include <string>

#include "db/sqlite.hpp"
#include "util/strict_json.hpp"

namespace tovrin::invoice {

// The ten columns of a payment, in the order `read_payment_row` reads them.
inline constexpr const char* kPaymentColumns =
    "id, invoice_id, paid_on, amount_paise, tds_paise, mode, reference, notes, created_at, erpnext_payment_entry";

// A payment row as the `Payment` record (keys in the record's order).
Json read_payment_row(const db::Row& row);

// A payment to record, as the page sends it.
struct PaymentInput {
    std::int64_t invoice_id = 0;
    std::string paid_on;
    std::int64_t amount_paise = 0;
    std::int64_t tds_paise = 0;
    std::string mode;
    std::string reference;
    std::string notes;
};
PaymentInput read_payment_input(const Json& v);

// Checks and stores a payment (caller holds the lock); answers the stored `Payment`.
Json record_payment(db::Connection& c, const PaymentInput& input);

// "₹{rupees}.{paise:02}" without grouping, as the payment messages write amounts.
std::string rupee_text(std::int64_t paise);

}  // namespace tovrin::invoice
