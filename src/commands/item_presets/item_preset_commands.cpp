// The commands list_item_presets, save_item_preset, delete_item_preset.
#include "commands/command_layer.hpp"
#include "store/item_presets.hpp"
#include "gst/units.hpp"
#include "util/clock.hpp"
#include "util/text.hpp"

namespace tovrin {

namespace {

// The rows are collected while the connection is held and turned into JSON after it is released.
Answer list_item_presets(CommandContext& ctx) {
    auto rows = ctx.state().db.with([](db::Connection& c) {
        // The chosen sort order comes first; presets that share it are sorted by description
        // without regard to ASCII letter case, and the id settles what is still equal.
        return c.query_all(std::string(kPresetSelect) +
                               " ORDER BY sort_order ASC, description COLLATE NOCASE ASC, id ASC",
                           read_preset_row);
    });
    Json out = Json::array();
    for (const auto& p : rows) out.push_back(preset_to_json(p));
    return out;
}

// Answers the record returned by save_preset_locked, not the one sent. That function is called
// with the connection already held.
Answer save_item_preset(CommandContext& ctx) {
    ItemPreset in = ctx.record("preset", preset_from_json);
    ItemPreset stored = ctx.state().db.with([&](db::Connection& c) { return save_preset_locked(c, in); });
    return preset_to_json(stored);
}

Answer delete_item_preset(CommandContext& ctx) {
    std::int64_t id = ctx.i64("id");
    // Deleting an id that does not exist is no error; the answer is null either way.
    ctx.state().db.with([&](db::Connection& c) { c.execute("DELETE FROM item_presets WHERE id = ?1", id); });
    return Json(nullptr);
}

}  // namespace

TOVRIN_COMMAND("list_item_presets", list_item_presets);
TOVRIN_COMMAND("save_item_preset", save_item_preset);
TOVRIN_COMMAND("delete_item_preset", delete_item_preset);

}  // namespace tovrin
