#pragma once
// Units of invoice lines and item presets: the 16 known units, how a typed unit is stored,
// and the check of a custom unit.
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tovrin::gst {

struct KnownUnit {
    std::string_view id;            // lower case, as stored
    std::string_view erpnext_uom;   // the ERPNext unit of measure a line of this unit maps to by default
};

// The 16 known units in table order.
std::span<const KnownUnit> known_units();

inline constexpr std::size_t kCustomUnitMaxChars = 12;

// Exact match against the 16 ids (lower case, nothing trimmed).
bool is_known_unit(std::string_view text);

// The ERPNext unit of a known unit id, or nothing.
std::optional<std::string_view> default_erpnext_uom(std::string_view unit_id);

// The unit as stored: trimmed; empty gives "unit"; a known id in any letter case gives the id;
// anything else stays as typed (trimmed).
std::string normalize_unit(std::string_view text);

// Nothing, or the error text: "A unit is required", or "Unit \"{trimmed}\": {reason}".
std::optional<std::string> validate_unit(std::string_view text);

// The unit written for a line: normalize_unit for a "rate" line, "unit" for every other line.
std::string item_unit_for_storage(std::string_view mode, std::string_view unit);

}  // namespace tovrin::gst
