// Sending issued invoices to ERPNext, one or a list.
#include <set>

#include "commands/command_layer.hpp"
#include "erpnext/push/invoice_push.hpp"

namespace tovrin::erpnext {

namespace {

std::vector<std::int64_t> read_ids(CommandContext& ctx) {
    const Json& v = ctx.value("ids");
    if (!v.is_array()) ctx.arg_error("ids", "expected an array of integers");
    std::vector<std::int64_t> ids;
    for (const Json& id : v) {
        // Unsigned values above INT64_MAX are refused because the conversion would wrap:
        // 9223372036854775808 would turn into a negative id. A number written as 1.0 is not an
        // integer either. One bad element refuses the whole list before anything is sent.
        if (id.is_number_integer() && !(id.is_number_unsigned() && id.get<std::uint64_t>() > INT64_MAX)) {
            ids.push_back(id.get<std::int64_t>());
        } else {
            ctx.arg_error("ids", "expected an array of integers");
        }
    }
    return ids;
}

TOVRIN_COMMAND("erpnext_push_invoice", [](CommandContext& ctx) -> Answer {
    std::int64_t id = ctx.i64("id");
    std::optional<bool> submit = ctx.opt_boolean("submit");
    AppState& state = ctx.state();
    ErpClient client = load_erpnext_client(state.db, state.dirs);  // fails the command with its text
    return push_invoice(state.db, state.dirs, client, id, submit);
});

TOVRIN_COMMAND("erpnext_push_invoices", [](CommandContext& ctx) -> Answer {
    std::vector<std::int64_t> ids = read_ids(ctx);
    std::optional<bool> submit = ctx.opt_boolean("submit");
    AppState& state = ctx.state();
    // One client serves the whole list, so the settings are loaded once and a failure there stops
    // the command before the first push.
    ErpClient client = load_erpnext_client(state.db, state.dirs);
    Json results = Json::array();
    std::set<std::int64_t> seen;
    for (std::int64_t id : ids) {
        // A repeated id is pushed once, at its first place. The ids 7, 7, 9 give two results, for
        // 7 and 9, so results cannot be matched to the request by position.
        if (!seen.insert(id).second) continue;
        results.push_back(push_invoice(state.db, state.dirs, client, id, submit));
    }
    return results;
});

}  // namespace

}  // namespace tovrin::erpnext
