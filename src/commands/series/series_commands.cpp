// The numbering series commands: get_active_series, list_series, start_new_series.
#include "commands/command_layer.hpp"
#include "store/series.hpp"
#include "util/clock.hpp"
#include "util/text.hpp"

namespace tovrin {

namespace {

Answer get_active_series(CommandContext& ctx) {
    auto s = ctx.state().db.with([](db::Connection& c) { return load_active_series(c); });
    // No active series is a normal state and is answered as null.
    return s ? series_to_json(*s) : Json(nullptr);
}

Answer list_series(CommandContext& ctx) {
    auto rows = ctx.state().db.with([](db::Connection& c) {
        // Newest series first, active or not.
        return c.query_all(std::string(kSeriesSelect) + " ORDER BY id DESC", read_series_row);
    });
    Json out = Json::array();
    for (const auto& s : rows) out.push_back(series_to_json(s));
    return out;
}

Answer start_new_series(CommandContext& ctx) {
    std::string prefix_arg = ctx.text("prefix");
    std::int64_t padding = ctx.i64("padding");
    return ctx.state().db.with([&](db::Connection& c) -> Json {
        // The prefix is trimmed and the padding brought into range before validation, so the check
        // sees exactly the values that will be stored.
        std::string prefix = trim(prefix_arg);
        // Together with the next line this keeps padding between 1 and kMaxSeriesPadding: 0 and -4
        // both become 1, and a value that is too large is lowered without an error.
        if (padding < 2) padding = 1;
        if (padding > kMaxSeriesPadding) padding = kMaxSeriesPadding;
        if (auto err = validate_series_prefix(prefix, padding)) throw AppError(*err);
        // Opened only after validation. The two writes belong together: if the insert failed after
        // a lone update, no series would be active.
        db::Transaction tx(c);
        // All series are switched off before the new one is inserted as active, so exactly one is
        // active at the commit. The new series starts at number 1.
        c.execute("UPDATE invoice_series SET is_active = 0");
        c.execute("INSERT INTO invoice_series (prefix, padding, next_number, is_active, created_at) "
                  "VALUES (?1, ?2, 1, 1, ?3)",
                  prefix, padding, stored_time_now());
        // Has to be read before another insert on this connection replaces it.
        std::int64_t id = c.last_insert_rowid();
        // Read back inside the transaction, so a failure here also keeps the change from being
        // committed.
        Series s = c.query_row(std::string(kSeriesSelect) + " WHERE id = ?1", read_series_row, id);
        tx.commit();
        return series_to_json(s);
    });
}

}  // namespace

TOVRIN_COMMAND("get_active_series", get_active_series);
TOVRIN_COMMAND("list_series", list_series);
TOVRIN_COMMAND("start_new_series", start_new_series);

}  // namespace tovrin
