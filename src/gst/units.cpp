/*
 * Looks units up in a fixed table and applies the rules for custom ones. validate_unit and
 * normalize_unit both trim the text and compare it in lower case, so a known unit accepted in any
 * letter case is stored under its id.
 */
#include "gst/units.hpp"

#include <array>

#include <fmt/format.h>

#include "util/text.hpp"

namespace tovrin::gst {

namespace {

// Ids must be lower case, because lookups compare them with lowered text. The size must match the
// rows: a spare entry would have an empty id and match empty text.
constexpr std::array<KnownUnit, 16> kUnits{{
    {"unit", "Nos"},     {"piece", "Nos"},   {"set", "Set"},          {"session", "Nos"},
    {"second", "Second"}, {"minute", "Minute"}, {"hour", "Hour"},     {"day", "Day"},
    {"week", "Week"},    {"month", "Month"}, {"km", "Kilometer"},     {"m", "Meter"},
    {"sqft", "Square Foot"}, {"sqm", "Square Meter"}, {"kg", "Kg"},   {"litre", "Litre"},
}};

bool is_ascii_alnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::span<const KnownUnit> known_units() { return kUnits; }

bool is_known_unit(std::string_view text) {
    for (const auto& u : kUnits) {
        if (u.id == text) return true;
    }
    return false;
}

std::optional<std::string_view> default_erpnext_uom(std::string_view unit_id) {
    for (const auto& u : kUnits) {
        if (u.id == unit_id) return u.erpnext_uom;
    }
    return std::nullopt;
}

std::string normalize_unit(std::string_view text) {
    std::string t = trim(text);
    if (t.empty()) return "unit";
    // The lowered copy serves the lookup, so " KG " gives "kg" but " Box " stays "Box".
    std::string lower = to_lower_ascii(t);
    if (is_known_unit(lower)) return lower;
    return t;
}

std::optional<std::string> validate_unit(std::string_view text) {
    std::string t = trim(text);
    if (t.empty()) return std::string("A unit is required");
    if (is_known_unit(to_lower_ascii(t))) return std::nullopt;
    std::string reason;
    if (utf8_length(t) > kCustomUnitMaxChars) {
        reason = fmt::format("a custom unit has at most {} characters", kCustomUnitMaxChars);
    } else {
        // The empty case has returned above, so front() is valid. "sq.yd" passes; "-kg" fails on
        // its first character.
        bool ok = is_ascii_alnum(t.front());
        for (std::size_t i = 1; ok && i < t.size(); ++i) {
            char c = t[i];
            ok = is_ascii_alnum(c) || c == ' ' || c == '.' || c == '/' || c == '-';
        }
        if (ok) return std::nullopt;
        reason = "a unit may use letters, digits, spaces, . / and - only";
    }
    return fmt::format("Unit {}: {}", tovrin::quoted(t), reason);
}

std::string item_unit_for_storage(std::string_view mode, std::string_view unit) {
    // The unit of a fixed line is dropped, even a known one such as "kg"; check_line_items does
    // not validate it either.
    if (mode == "rate") return normalize_unit(unit);
    return "unit";
}

}  // namespace tovrin::gst
