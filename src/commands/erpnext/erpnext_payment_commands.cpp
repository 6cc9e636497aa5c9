// Sending a recorded payment to ERPNext.
#include "commands/command_layer.hpp"
#include "erpnext/push/payment_push.hpp"

namespace tovrin::erpnext {

namespace {

TOVRIN_COMMAND("erpnext_push_payment", [](CommandContext& ctx) -> Answer {
    std::int64_t payment_id = ctx.i64("paymentId");
    AppState& state = ctx.state();
    ErpClient client = load_erpnext_client(state.db, state.dirs);  // fails the command with its text
    return push_payment(state.db, state.dirs, client, payment_id);
});

}  // namespace

}  // namespace tovrin::erpnext
