// The commands cancel_invoice.
#include "commands/command_layer.hpp"
#include "invoicing/cancel.hpp"
#include "invoicing/invoice_record.hpp"
#include "util/clock.hpp"
#include "util/text.hpp"

namespace tovrin::invoice {

// The reason is handed on as it was read, with no trimming or check here, so its rules belong in
// cancel_invoice.
TOVRIN_COMMAND("cancel_invoice", [](CommandContext& ctx) -> Answer {
    const std::int64_t id = ctx.i64("id");
    const std::string reason = ctx.text("reason");
    return ctx.state().db.with([&](db::Connection& c) { return cancel_invoice(c, id, reason); });
});

}  // namespace tovrin::invoice
