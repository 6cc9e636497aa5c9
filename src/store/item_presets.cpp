#include "store/item_presets.hpp"

#include "gst/units.hpp"
#include "util/clock.hpp"
#include "util/text.hpp"

namespace tovrin {

const char* const kPresetSelect =
    "SELECT id, description, hsn_sac, mode, unit, rate_paise, sort_order, created_at FROM item_presets";

ItemPreset read_preset_row(const db::Row& row) {
    ItemPreset p;
    p.id = row.i64(0);
    p.description = row.text(1);
    p.hsn_sac = row.text(2);
    p.mode = row.text(3);
    p.unit = row.text(4);
    p.rate_paise = row.i64(5);
    p.sort_order = row.i64(6);
    p.created_at = row.text(7);
    return p;
}

Json preset_to_json(const ItemPreset& p) {
    Json j = Json::object();
    j["id"] = p.id ? Json(*p.id) : Json(nullptr);
    j["description"] = p.description;
    j["hsnSac"] = p.hsn_sac;
    j["mode"] = p.mode;
    j["unit"] = p.unit;
    j["ratePaise"] = p.rate_paise;
    j["sortOrder"] = p.sort_order;
    j["createdAt"] = p.created_at;
    return j;
}

namespace {
std::string text_or(const RecordReader& r, std::string_view key, std::string_view fallback) {
    const Json* v = r.find(key);
    return v ? json_as_text(*v, key) : std::string(fallback);
}
std::int64_t i64_or(const RecordReader& r, std::string_view key, std::int64_t fallback) {
    const Json* v = r.find(key);
    return v ? json_as_i64(*v, key) : fallback;
}
}  // namespace

ItemPreset preset_from_json(const Json& v) {
    RecordReader r(v, "ItemPreset");
    ItemPreset p;
    p.id = r.opt_i64("id");
    p.description = r.text("description");
    p.hsn_sac = text_or(r, "hsnSac", "");
    p.mode = text_or(r, "mode", "fixed");
    p.unit = text_or(r, "unit", "unit");
    p.rate_paise = i64_or(r, "ratePaise", 0);
    p.sort_order = i64_or(r, "sortOrder", 0);
    p.created_at = text_or(r, "createdAt", "");
    return p;
}

ItemPreset normalize_preset(const ItemPreset& in) {
    ItemPreset p = in;
    p.description = trim(in.description);
    if (p.description.empty()) throw AppError("Preset description is required");
    if (in.mode != "fixed" && in.mode != "rate") fail("Unknown line type {}", tovrin::quoted(in.mode));
    if (auto err = gst::validate_unit(in.unit)) throw AppError(*err);
    if (in.rate_paise < 0 || in.rate_paise > kPresetMaxPaise) throw AppError("Amount is out of range");
    p.hsn_sac = trim(in.hsn_sac);
    p.unit = gst::normalize_unit(in.unit);
    return p;
}

ItemPreset save_preset_locked(db::Connection& c, const ItemPreset& in) {
    ItemPreset p = normalize_preset(in);
    std::int64_t id = 0;
    if (!p.id) {
        c.execute("INSERT INTO item_presets (description, hsn_sac, mode, unit, rate_paise, sort_order, created_at) "
                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                  p.description, p.hsn_sac, p.mode, p.unit, p.rate_paise, p.sort_order, stored_time_now());
        id = c.last_insert_rowid();
    } else {
        id = *p.id;
        std::int64_t changed = c.execute(
            "UPDATE item_presets SET description=?1, hsn_sac=?2, mode=?3, unit=?4, rate_paise=?5, sort_order=?6 "
            "WHERE id=?7",
            p.description, p.hsn_sac, p.mode, p.unit, p.rate_paise, p.sort_order, id);
        if (changed == 0) throw AppError("Preset not found");
    }
    return c.query_row(std::string(kPresetSelect) + " WHERE id = ?1", read_preset_row, id);
}

}  // namespace tovrin
