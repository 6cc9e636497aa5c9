/*
 * Cancels an invoice only when it has no payments, then returns the reloaded record or reports why
 * nothing changed.
 */
#include "invoicing/cancel.hpp"

#include "invoicing/invoice_record.hpp"
#include "util/clock.hpp"
#include "util/text.hpp"

namespace tovrin::invoice {

Json cancel_invoice(db::Connection& c, std::int64_t id, const std::string& reason) {
    const std::int64_t payments = c.query_row("SELECT COUNT(*) FROM payments WHERE invoice_id = ?1",
                                              [](const db::Row& r) { return r.i64(0); }, id);
    if (payments > 0) fail("This invoice has payments recorded. Delete them before cancelling it.");

    const std::string now = stored_time_now();
    // The status test inside the UPDATE means a second cancel changes no row and keeps the first
    // time and reason.
    const std::int64_t changed = c.execute(
        "UPDATE invoices SET status = 'cancelled', cancelled_at = ?1, cancel_reason = ?2, updated_at = ?1 "
        "WHERE id = ?3 AND status = 'issued'",
        now, trim(reason), id);
    if (changed > 0) return load_invoice(c, id);

    // No row changed, so this look-up tells a missing invoice from one in another status.
    auto status = c.query_opt("SELECT status FROM invoices WHERE id = ?1", [](const db::Row& r) { return r.text(0); }, id);
    if (!status) fail("Invoice not found");
    fail("Only an issued invoice can be cancelled (this one is {})", *status);
}

}  // namespace tovrin::invoice
