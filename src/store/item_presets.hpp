#pragma once
// Item presets: saved invoice lines added to an invoice with one click.
#include <cstdint>
#include <optional>
#include <string>

#include "store/record_table.hpp"

namespace tovrin {

struct ItemPreset {
    std::optional<std::int64_t> id;
    std::string description;
    std::string hsn_sac;
    std::string mode = "fixed";  // "fixed" or "rate"
    std::string unit = "unit";
    std::int64_t rate_paise = 0;  // fixed amount, or rate per unit
    std::int64_t sort_order = 0;
    std::string created_at;
};

inline constexpr std::int64_t kPresetMaxPaise = 100'000'000'000;  // 10^11 paise

// The `item_presets` table. In JSON `description` is required and every other key may be absent;
// the list is in the user's order, then by description.
extern const RecordTable<ItemPreset> kPresetTable;

// Checks and normalises a preset as save_item_preset stores it (AppError with the rule's text).
ItemPreset normalize_preset(const ItemPreset& in);

// save_item_preset's work: check and normalise, insert or update, read back.
ItemPreset save_preset(db::Connection& c, const ItemPreset& in);

}  // namespace tovrin
