// The ERPNext settings commands, the option lists and the connection test.
#include "commands/command_layer.hpp"
#include "erpnext/config/erpnext_config_input.hpp"
#include "erpnext/client/erp_client.hpp"
#include "erpnext/discovery/connection_test.hpp"
#include "erpnext/discovery/option_lists.hpp"
#include "util/text.hpp"

namespace tovrin::erpnext {

namespace {

ErpnextConfigInput read_config_argument(CommandContext& ctx) {
    // Going through record turns a JsonReadError from the parser into the usual argument error for
    // the key "config".
    return ctx.record("config", [](const Json& v) { return parse_config_input(v); });
}

// build_erp_client reports failure as a value. Throwing it as an AppError lets the command bodies
// go on with a plain client and gives the caller the error's text as the reply.
ErpClient client_or_fail(const StoredErpnextConfig& settings) {
    auto built = build_erp_client(settings);
    if (auto* e = std::get_if<ErpError>(&built)) throw AppError(erp_error_text(*e));
    return std::get<ErpClient>(std::move(built));
}

TOVRIN_COMMAND("erpnext_get_config", [](CommandContext& ctx) -> Answer {
    AppState& state = ctx.state();
    auto protector = secret_protector_for(state.dirs);
    return state.db.with([&](db::Connection& c) { return config_view(load_erpnext_config(c, *protector)); });
});

TOVRIN_COMMAND("erpnext_save_config", [](CommandContext& ctx) -> Answer {
    ErpnextConfigInput input = read_config_argument(ctx);
    AppState& state = ctx.state();
    auto protector = secret_protector_for(state.dirs);
    // Merging and writing share one hold of the lock, so no other command can use the connection
    // between the two steps. The answer is a view of the merged settings, not of a fresh read.
    return state.db.with([&](db::Connection& c) {
        StoredErpnextConfig merged = merge_config_input(c, input, *protector);
        write_erpnext_config(c, merged, *protector);
        return config_view(merged);
    });
});

TOVRIN_COMMAND("erpnext_load_options", [](CommandContext& ctx) -> Answer {
    ErpnextConfigInput input = read_config_argument(ctx);
    AppState& state = ctx.state();
    auto protector = secret_protector_for(state.dirs);
    // The settings from the form are merged just for this call; unlike erpnext_save_config, the
    // body does not go on to write them, so options can be listed before saving.
    StoredErpnextConfig settings =
        state.db.with([&](db::Connection& c) { return merge_config_input(c, input, *protector); });
    // The lock is released: the requests run without it.
    ErpClient client = client_or_fail(settings);
    auto result = load_options(client, trim(settings.company));
    // A failed request comes back as an ErpError value and is thrown, so the caller gets an error
    // reply and never a JSON answer describing the failure.
    if (auto* e = std::get_if<ErpError>(&result)) throw AppError(erp_error_text(*e));
    return std::get<Json>(std::move(result));
});

TOVRIN_COMMAND("erpnext_test_connection", [](CommandContext& ctx) -> Answer {
    ErpnextConfigInput input = read_config_argument(ctx);
    AppState& state = ctx.state();
    auto protector = secret_protector_for(state.dirs);
    // Bundles both values so that a single hold of the lock can return them. Settings and local
    // facts therefore belong to the same moment, and the test works on copies after the lock is
    // gone.
    struct Prepared {
        StoredErpnextConfig settings;
        LocalFacts facts;
    };
    Prepared p = state.db.with([&](db::Connection& c) {
        StoredErpnextConfig settings = merge_config_input(c, input, *protector);
        LocalFacts facts = read_local_facts(c);
        return Prepared{std::move(settings), std::move(facts)};
    });
    // The lock is released: the requests run without it.
    ErpClient client = client_or_fail(p.settings);
    auto result = run_connection_test(client, p.settings, p.facts);
    if (auto* e = std::get_if<ErpError>(&result)) throw AppError(erp_error_text(*e));
    return std::get<Json>(std::move(result));
});

}  // namespace

}  // namespace tovrin::erpnext
