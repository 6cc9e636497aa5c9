// The commands list_clients, save_client, delete_client.
#include "commands/command_layer.hpp"
#include "store/clients.hpp"
#include "gst/gst_rules.hpp"
#include "util/clock.hpp"
#include "util/text.hpp"

namespace tovrin {

namespace {

Answer list_clients(CommandContext& ctx) {
    auto rows = ctx.state().db.with([](db::Connection& c) {
        // NOCASE makes SQLite ignore the case of ASCII letters: "apple" comes before "Banana",
        // while plain byte order would put the capital B first. Letters outside ASCII are still
        // compared by their bytes.
        return c.query_all(fmt::format("SELECT {} FROM clients c ORDER BY c.name COLLATE NOCASE ASC", kClientColumns),
                           read_client_row);
    });
    Json out = Json::array();
    for (const auto& cl : rows) out.push_back(client_to_json(cl));
    return out;
}

Answer save_client(CommandContext& ctx) {
    // The record is read before the lock is taken, so a malformed client is refused as an argument
    // error without any database work.
    Client in = ctx.record("client", client_from_json);
    Client stored = ctx.state().db.with([&](db::Connection& c) { return save_client_locked(c, in); });
    return client_to_json(stored);
}

Answer delete_client(CommandContext& ctx) {
    std::int64_t id = ctx.i64("id");
    // In SQL a DELETE that matches no row is not an error, so an unknown id also answers null.
    ctx.state().db.with([&](db::Connection& c) { c.execute("DELETE FROM clients WHERE id = ?1", id); });
    return Json(nullptr);
}

}  // namespace

TOVRIN_COMMAND("list_clients", list_clients);
TOVRIN_COMMAND("save_client", save_client);
TOVRIN_COMMAND("delete_client", delete_client);

}  // namespace tovrin
