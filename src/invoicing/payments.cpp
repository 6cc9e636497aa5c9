/*
 * Validates and stores payments, and maps payment rows to JSON. A payment is checked on its own
 * first, then inside a transaction against the invoice's status and remaining balance, and is
 * finally inserted and read back through the same row mapper that serves other readers. Amounts
 * are whole paise from input to storage.
 */
#include "invoicing/payments.hpp"

#include <array>
#include <string_view>

#include <fmt/format.h>

#include "gst/money.hpp"
#include "util/clock.hpp"
#include "util/text.hpp"

namespace tovrin::invoice {

namespace {

__extension__ typedef __int128 Int128;

constexpr std::array<std::string_view, 5> kPaymentModes = {"bank_transfer", "upi", "cash", "cheque", "other"};
// The limit is 10^11 paise, or 1,000,000,000 rupees, for cash and TDS each.
constexpr std::int64_t kMaxPaymentPaise = 100'000'000'000;

bool is_payment_mode(std::string_view mode) {
    for (auto m : kPaymentModes) {
        if (m == mode) return true;
    }
    return false;
}

}  // namespace

std::string rupee_text(std::int64_t paise) {
    const char* sign = paise < 0 ? "-" : "";
    // Negating as unsigned also works for the smallest 64-bit value, whose positive counterpart
    // does not fit the signed type. The sign follows the rupee symbol, and -5 gives a minus, then
    // 0.05.
    const unsigned long long magnitude =
        paise < 0 ? 0ULL - static_cast<unsigned long long>(paise) : static_cast<unsigned long long>(paise);
    return fmt::format("\u20b9{}{}.{:02}", sign, magnitude / 100, magnitude % 100);
}

// Indexes follow the order of kPaymentColumns, so the two must change together.
Json read_payment_row(const db::Row& r) {
    Json j = Json::object();
    j["id"] = r.i64(0);
    j["invoiceId"] = r.i64(1);
    j["paidOn"] = r.text(2);
    j["amountPaise"] = r.i64(3);
    j["tdsPaise"] = r.i64(4);
    j["mode"] = r.text(5);
    j["reference"] = r.text(6);
    j["notes"] = r.text(7);
    j["createdAt"] = r.text(8);
    auto entry = r.opt_text(9);
    // A blank entry name is reported as null, the same as a missing one.
    if (entry && !is_blank(*entry)) j["erpnextPaymentEntry"] = *entry;
    else j["erpnextPaymentEntry"] = nullptr;
    return j;
}

PaymentInput read_payment_input(const Json& v) {
    RecordReader r(v, "PaymentInput");
    PaymentInput in;
    in.invoice_id = r.i64("invoiceId");
    in.paid_on = r.text("paidOn");
    in.amount_paise = r.i64("amountPaise");
    // A missing TDS figure counts as 0, and missing reference or notes as empty text.
    in.tds_paise = r.opt_i64("tdsPaise").value_or(0);
    in.mode = r.text("mode");
    in.reference = r.text_or("reference", "");
    in.notes = r.text_or("notes", "");
    return in;
}

Json record_payment(db::Connection& c, const PaymentInput& in) {
    const std::string paid_on = trim(in.paid_on);
    if (!is_calendar_date(paid_on)) fail("Payment date must be a date like 2026-04-01");
    if (!is_payment_mode(in.mode)) fail("Unknown payment mode {}", tovrin::quoted(in.mode));
    if (in.amount_paise < 0 || in.tds_paise < 0) fail("Amounts cannot be negative");
    if (in.amount_paise > kMaxPaymentPaise || in.tds_paise > kMaxPaymentPaise) fail("That amount is too large");
    // Either amount may be zero alone, so a payment of TDS only is accepted.
    if (in.amount_paise == 0 && in.tds_paise == 0) fail("Enter an amount received or TDS deducted");

    // The balance is read and the payment inserted in one transaction, and a refusal in between
    // stores nothing.
    db::Transaction tx(c);
    auto invoice = c.query_opt(
        "SELECT status, total FROM invoices WHERE id = ?1",
        [](const db::Row& r) { return std::pair{r.text(0), r.real(1)}; }, in.invoice_id);
    if (!invoice) fail("Invoice not found");
    if (invoice->first != "issued") {
        fail("Payments can only be recorded on an issued invoice (this one is {})", invoice->first);
    }
    // TDS settles the invoice just as cash does, so both are summed; no payments gives 0.
    const std::int64_t settled = c.query_row(
        "SELECT COALESCE(SUM(amount_paise + tds_paise), 0) FROM payments WHERE invoice_id = ?1",
        [](const db::Row& r) { return r.i64(0); }, in.invoice_id);
    const Int128 outstanding = static_cast<Int128>(gst::rupees_to_paise(invoice->second)) - settled;
    const std::int64_t payment = in.amount_paise + in.tds_paise;  // both within 10^11
    // Paying the exact balance is allowed: with 118000 due and 100000 settled, 18000 passes and
    // 18001 is refused.
    if (payment > outstanding) {
        // An overpaid invoice shows a balance of 0. A positive balance fits 64 bits here because
        // it is below the payment.
        const std::int64_t shown = outstanding > 0 ? static_cast<std::int64_t>(outstanding) : 0;
        fail("This payment of {} (cash plus TDS) is more than the outstanding balance of {}", rupee_text(payment),
             rupee_text(shown));
    }

    c.execute(
        "INSERT INTO payments (invoice_id, paid_on, amount_paise, tds_paise, mode, reference, notes, created_at) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
        in.invoice_id, paid_on, in.amount_paise, in.tds_paise, in.mode, trim(in.reference), trim(in.notes),
        stored_time_now());
    // Taken right after the insert, while it still names this payment.
    const std::int64_t id = c.last_insert_rowid();
    Json payment_record =
        c.query_row(fmt::format("SELECT {} FROM payments WHERE id = ?1", kPaymentColumns), read_payment_row, id);
    tx.commit();
    return payment_record;
}

}  // namespace tovrin::invoice
