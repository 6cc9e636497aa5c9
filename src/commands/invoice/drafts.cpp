// Drafts: the editor's unfinished invoices, kept as opaque JSON documents.
#include <cstdint>
#include <optional>
#include <string>

#include "commands/command_layer.hpp"
#include "util/clock.hpp"

namespace tovrin::invoice {

namespace {

// Compact text with object keys in sorted order, as every stored JSON document.
std::string sorted_json_text(const Json& v) { return to_json_text(SortedJson(v)); }

// Reads the columns by position in the order list_drafts selects them: 0 is the id, 1 the payload,
// 2 the update time. Changing that SELECT means changing this function.
Json draft_list_row(const db::Row& r) {
    Json row = Json::object();
    row["id"] = r.i64(0);
    row["updatedAt"] = r.text(2);
    // Both keys are set to null first, so they are present in the row even when the payload gives
    // no usable value.
    row["clientName"] = nullptr;
    row["total"] = nullptr;
    // A payload that is not a JSON object is listed with nulls; it is no error here.
    std::optional<Json> payload = parse_json_loose(r.text(1));
    // Each field is checked for its own type, so one bad field does not hide the other. The
    // payload {"clientName": 7, "total": 50} lists a null name and the total 50.
    if (payload && payload->is_object()) {
        auto name = payload->find("clientName");
        if (name != payload->end() && name->is_string()) row["clientName"] = name->get<std::string>();
        auto total = payload->find("total");
        if (total != payload->end() && total->is_number()) row["total"] = total->get<double>();
    }
    return row;
}

}  // namespace

TOVRIN_COMMAND("save_draft", [](CommandContext& ctx) -> Answer {
    const std::optional<std::int64_t> id = ctx.opt_i64("id");
    // Serialised before the connection is taken, so the lock is not held while a large payload is
    // turned into text.
    const std::string payload = sorted_json_text(ctx.value("payload"));
    return ctx.state().db.with([&](db::Connection& c) -> Json {
        const std::string now = stored_time_now();
        if (id) {
            // SQLite counts the rows the WHERE clause matched, even if the values stay the same,
            // so 0 means that the id does not exist. Saving an unchanged draft is therefore not an
            // error.
            if (c.execute("UPDATE invoice_drafts SET payload = ?1, updated_at = ?2 WHERE id = ?3", payload, now, *id) ==
                0) {
                throw AppError("Draft not found");
            }
            // Both branches answer the draft's id, so the caller can keep it after the first save
            // and send it with the next one.
            return *id;
        }
        c.execute("INSERT INTO invoice_drafts (payload, updated_at) VALUES (?1, ?2)", payload, now);
        return c.last_insert_rowid();
    });
});

TOVRIN_COMMAND("list_drafts", [](CommandContext& ctx) -> Answer {
    return ctx.state().db.with([&](db::Connection& c) {
        Json rows = Json::array();
        // The id breaks ties between drafts stored with the same time, which keeps the order
        // stable.
        db::Statement st = c.prepare("SELECT id, payload, updated_at FROM invoice_drafts ORDER BY updated_at DESC, id DESC");
        while (st.step()) rows.push_back(draft_list_row(st.row()));
        return rows;
    });
});

TOVRIN_COMMAND("get_draft", [](CommandContext& ctx) -> Answer {
    const std::int64_t id = ctx.i64("id");
    return ctx.state().db.with([&](db::Connection& c) -> Json {
        auto payload = c.query_opt("SELECT payload FROM invoice_drafts WHERE id = ?1",
                                   [](const db::Row& r) { return r.text(0); }, id);
        // Tells a missing row apart from a row whose text cannot be parsed, which is reported
        // below as corrupted.
        if (!payload) throw AppError("Draft not found");
        try {
            // Strict here, unlike the list: the editor needs the whole document, so unreadable
            // text has to be an error and not a null.
            return parse_json_strict(*payload);
        } catch (const JsonReadError& e) {
            fail("Draft is corrupted: {}", e.what());
        }
    });
});

TOVRIN_COMMAND("delete_draft", [](CommandContext& ctx) -> Answer {
    const std::int64_t id = ctx.i64("id");
    return ctx.state().db.with([&](db::Connection& c) -> Json {
        // The row count is ignored, so deleting a draft that is already gone succeeds.
        c.execute("DELETE FROM invoice_drafts WHERE id = ?1", id);
        return nullptr;
    });
});

}  // namespace tovrin::invoice
