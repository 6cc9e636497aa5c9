// The commands record_payment, list_payments, delete_payment.
#include "commands/command_layer.hpp"
#include "invoicing/payments.hpp"
#include "gst/money.hpp"
#include "util/clock.hpp"
#include "util/text.hpp"

namespace tovrin::invoice {

// read_payment_input runs outside the lock, so an unreadable record never reaches the database.
TOVRIN_COMMAND("record_payment", [](CommandContext& ctx) -> Answer {
    const PaymentInput input = ctx.record("input", read_payment_input);
    return ctx.state().db.with([&](db::Connection& c) { return record_payment(c, input); });
});

TOVRIN_COMMAND("list_payments", [](CommandContext& ctx) -> Answer {
    const std::int64_t invoice_id = ctx.i64("invoiceId");
    return ctx.state().db.with([&](db::Connection& c) {
        Json rows = Json::array();
        // kPaymentColumns and read_payment_row have to agree on column order. The text is
        // formatted only to insert that list; the invoice id is bound as a parameter. Payments on
        // the same day are listed in the order of their ids.
        db::Statement st = c.prepare(
            fmt::format("SELECT {} FROM payments WHERE invoice_id = ?1 ORDER BY paid_on ASC, id ASC", kPaymentColumns));
        st.bind(1, invoice_id);
        while (st.step()) rows.push_back(read_payment_row(st.row()));
        return rows;
    });
});

TOVRIN_COMMAND("delete_payment", [](CommandContext& ctx) -> Answer {
    const std::int64_t id = ctx.i64("id");
    return ctx.state().db.with([&](db::Connection& c) -> Json {
        // Unlike delete_draft, a missing id is an error here, so a second delete of the same
        // payment fails.
        if (c.execute("DELETE FROM payments WHERE id = ?1", id) == 0) throw AppError("Payment not found");
        return nullptr;
    });
});

}  // namespace tovrin::invoice
