/*
 * Checks item presets and stores them through the shared record templates. Saving normalises
 * first, so a preset that fails a check is never written, and the answer is read back from the
 * stored row.
 */
#include "store/item_presets.hpp"

#include "gst/units.hpp"
#include "util/text.hpp"

namespace tovrin {

namespace {
using F = RecordField<ItemPreset>;
constexpr F kPresetFields[] = {
    {"description", "description", &ItemPreset::description, FieldRole::stored, true},
    {"hsnSac", "hsn_sac", &ItemPreset::hsn_sac},
    {"mode", "mode", &ItemPreset::mode},
    {"unit", "unit", &ItemPreset::unit},
    {"ratePaise", "rate_paise", &ItemPreset::rate_paise},
    {"sortOrder", "sort_order", &ItemPreset::sort_order},
    {"createdAt", "created_at", &ItemPreset::created_at, FieldRole::created},
};
}  // namespace

// The id settles ties between presets with equal sort order and description, which keeps the list
// order stable.
constinit const RecordTable<ItemPreset> kPresetTable{
    "item_presets", "ItemPreset", kPresetFields, "sort_order ASC, description COLLATE NOCASE ASC, id ASC",
    "Preset not found",
};

ItemPreset normalize_preset(const ItemPreset& in) {
    ItemPreset p = in;
    p.description = trim(in.description);
    if (p.description.empty()) throw AppError("Preset description is required");
    // The mode is compared exactly as given, without trimming or case folding.
    if (in.mode != "fixed" && in.mode != "rate") fail("Unknown line type {}", tovrin::quoted(in.mode));
    if (auto err = gst::validate_unit(in.unit)) throw AppError(*err);
    // Both ends are allowed: 0 passes, and so does 100,000,000,000 paise, which is 1,000,000,000
    // rupees.
    if (in.rate_paise < 0 || in.rate_paise > kPresetMaxPaise) throw AppError("Amount is out of range");
    p.hsn_sac = trim(in.hsn_sac);
    p.unit = gst::normalize_unit(in.unit);
    return p;
}

ItemPreset save_preset(db::Connection& c, const ItemPreset& in) {
    return save_record(c, kPresetTable, normalize_preset(in));
}

}  // namespace tovrin
