// The commands list_invoices, list_invoice_ledger.
#include "commands/command_layer.hpp"
#include "invoicing/invoice_list.hpp"
#include "util/clock.hpp"

namespace tovrin::invoice {

// The day is fetched once per call, and JsonTextAnswer wraps the list after with() has returned.
TOVRIN_COMMAND("list_invoices", [](CommandContext& ctx) -> Answer {
    return JsonTextAnswer{ctx.state().db.with([&](db::Connection& c) { return list_invoices(c, today_india()); })};
});

// The function already has the signature with() expects, so no lambda is needed.
TOVRIN_COMMAND("list_invoice_ledger",
               [](CommandContext& ctx) -> Answer { return JsonTextAnswer{ctx.state().db.with(list_invoice_ledger)}; });

}  // namespace tovrin::invoice
