// Sending a recorded payment to ERPNext.
#include "app/command_layer.hpp"
#include "integrations/erpnext/push/payment_push.hpp"

namespace tovrin::erpnext {

namespace {

TOVRIN_COMMAND("erpnext_push_payment", [](CommandContext& ctx) -> Answer {
    std::int64_t payment_id = ctx.i64("paymentId");
    AppState& state = ctx.state();
    ErpClient client = load_erpnext_client(state);  // fails the command with its text
    return push_payment(state, client, payment_id);
});

}  // namespace

}  // namespace tovrin::erpnext
