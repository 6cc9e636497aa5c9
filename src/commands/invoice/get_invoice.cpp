// get_invoice: one stored invoice with its items and payment figures.
#include "commands/command_layer.hpp"
#include "invoicing/invoice_record.hpp"

namespace tovrin::invoice {

TOVRIN_COMMAND("get_invoice", [](CommandContext& ctx) -> Answer {
    const std::int64_t id = ctx.i64("id");
    return ctx.state().db.with([&](db::Connection& c) { return load_invoice(c, id); });
});

}  // namespace tovrin::invoice
