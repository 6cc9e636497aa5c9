// The commands list_banks, save_bank, delete_bank.
#include "commands/command_layer.hpp"
#include "store/bank_accounts.hpp"

namespace tovrin {

namespace {

Answer list_banks(CommandContext& ctx) {
    auto rows = ctx.state().db.with([](db::Connection& c) {
        // Descending order puts an is_default of 1 before 0, so the default account leads and the
        // rest follow by id. The lock ends with the query, and the JSON is built from the copied
        // rows.
        return c.query_all(std::string(kBankSelect) + " ORDER BY is_default DESC, id ASC", read_bank_row);
    });
    Json out = Json::array();
    for (const auto& b : rows) out.push_back(bank_to_json(b));
    return out;
}

Answer save_bank(CommandContext& ctx) {
    BankAccount b = ctx.record("bank", bank_from_json);
    // The answer is built from the record that save_bank_locked returns, not from the one the
    // caller sent.
    BankAccount stored = ctx.state().db.with([&](db::Connection& c) { return save_bank_locked(c, b); });
    return bank_to_json(stored);
}

Answer delete_bank(CommandContext& ctx) {
    std::int64_t id = ctx.i64("id");
    ctx.state().db.with([&](db::Connection& c) { delete_bank_locked(c, id); });
    return Json(nullptr);
}

}  // namespace

TOVRIN_COMMAND("list_banks", list_banks);
TOVRIN_COMMAND("save_bank", save_bank);
TOVRIN_COMMAND("delete_bank", delete_bank);

}  // namespace tovrin
