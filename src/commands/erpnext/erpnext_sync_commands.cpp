// The per-invoice sync status commands and the desk address of a pushed invoice.
#include "commands/command_layer.hpp"
#include "erpnext/push/sync_record.hpp"

namespace tovrin::erpnext {

namespace {

TOVRIN_COMMAND("erpnext_sync_status", [](CommandContext& ctx) -> Answer {
    std::int64_t id = ctx.i64("id");
    return ctx.state().db.with([&](db::Connection& c) { return load_sync_status(c, id); });
});

TOVRIN_COMMAND("erpnext_sync_statuses", [](CommandContext& ctx) -> Answer {
    return ctx.state().db.with([&](db::Connection& c) { return load_sync_statuses(c); });
});

TOVRIN_COMMAND("erpnext_open_url", [](CommandContext& ctx) -> Answer {
    std::int64_t id = ctx.i64("id");
    AppState& state = ctx.state();
    return state.db.with([&](db::Connection& c) { return Json(sales_invoice_desk_url(c, state.dirs, id)); });
});

}  // namespace

}  // namespace tovrin::erpnext
