// The commands peek_next_invoice_number, issue_invoice.
#include "commands/command_layer.hpp"
#include "invoicing/issue.hpp"
#include "assets/asset_store.hpp"
#include "store/bank_accounts.hpp"
#include "invoicing/invoice_record.hpp"
#include "store/series.hpp"
#include "store/settings_record.hpp"
#include "gst/amount_in_words.hpp"
#include "gst/gst_rules.hpp"
#include "gst/invoice_arithmetic.hpp"
#include "gst/money.hpp"
#include "gst/units.hpp"
#include "util/clock.hpp"
#include "util/text.hpp"

namespace tovrin::invoice {

// Takes no arguments: the next number depends only on what the database holds.
TOVRIN_COMMAND("peek_next_invoice_number", [](CommandContext& ctx) -> Answer {
    return ctx.state().db.with([](db::Connection& c) { return Json(peek_next_invoice_number(c)); });
});

// The input record and the preferences are read before the connection is taken, so a request that
// cannot be read fails without holding the database.
TOVRIN_COMMAND("issue_invoice", [](CommandContext& ctx) -> Answer {
    const gst::InvoiceInput input = ctx.record("input", gst::read_invoice_input);
    const Json& render_prefs = ctx.value("renderPrefs");
    // A copy of its own, captured by reference below; like the other locals it outlives the
    // lambda, which runs before with() returns.
    const std::filesystem::path data_dir = ctx.dirs().data_dir;
    return ctx.state().db.with(
        [&](db::Connection& c) { return issue_invoice(c, data_dir, input, render_prefs); });
});

}  // namespace tovrin::invoice
