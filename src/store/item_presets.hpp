#pragma once
// Item presets: saved invoice lines added to an invoice with one click.
#include <cstdint>
#include <optional>
#include <string>

#include "db/sqlite.hpp"
#include "util/strict_json.hpp"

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

// "SELECT id, description, hsn_sac, mode, unit, rate_paise, sort_order, created_at FROM item_presets"
extern const char* const kPresetSelect;

ItemPreset read_preset_row(const db::Row& row);
Json preset_to_json(const ItemPreset& p);
ItemPreset preset_from_json(const Json& v);  // `description` required; strict types

// Checks and normalises a preset as save_item_preset stores it (AppError with the rule's text).
ItemPreset normalize_preset(const ItemPreset& in);

// save_item_preset's work on a connection whose lock the caller holds.
ItemPreset save_preset_locked(db::Connection& c, const ItemPreset& in);

}  // namespace tovrin
