/*
 * Answers questions about GST codes from two constant tables and builds the GSTIN and tax checks
 * on them. validate_gstin goes from length to layout, state code and check character, and
 * check_supplier_gst adds the supplier's state and PAN to that. The tax type is derived from the
 * supply alone, and check_tax_type compares what was sent with it. Checks return an optional error
 * text, where nothing means passed, while the label lookups raise an error for an unknown code. No
 * state is kept between calls.
 */
#include "gst/gst_rules.hpp"

#include <array>

#include <fmt/format.h>

#include "util/app_error.hpp"
#include "util/text.hpp"

namespace tovrin::gst {

namespace {

constexpr std::array<GstState, 38> kStates{{
    {"01", "Jammu and Kashmir"},
    {"02", "Himachal Pradesh"},
    {"03", "Punjab"},
    {"04", "Chandigarh"},
    {"05", "Uttarakhand"},
    {"06", "Haryana"},
    {"07", "Delhi"},
    {"08", "Rajasthan"},
    {"09", "Uttar Pradesh"},
    {"10", "Bihar"},
    {"11", "Sikkim"},
    {"12", "Arunachal Pradesh"},
    {"13", "Nagaland"},
    {"14", "Manipur"},
    {"15", "Mizoram"},
    {"16", "Tripura"},
    {"17", "Meghalaya"},
    {"18", "Assam"},
    {"19", "West Bengal"},
    {"20", "Jharkhand"},
    {"21", "Odisha"},
    {"22", "Chhattisgarh"},
    {"23", "Madhya Pradesh"},
    {"24", "Gujarat"},
    {"26", "Dadra and Nagar Haveli and Daman and Diu"},
    {"27", "Maharashtra"},
    {"29", "Karnataka"},
    {"30", "Goa"},
    {"31", "Lakshadweep Islands"},
    {"32", "Kerala"},
    {"33", "Tamil Nadu"},
    {"34", "Puducherry"},
    {"35", "Andaman and Nicobar Islands"},
    {"36", "Telangana"},
    {"37", "Andhra Pradesh"},
    {"38", "Ladakh"},
    {"96", "Other Countries"},
    {"97", "Other Territory"},
}};

constexpr std::array<GstCategory, 5> kCategories{{
    {"registered_regular", "Registered Regular"},
    {"composition", "Registered Composition"},
    {"unregistered", "Unregistered"},
    {"sez", "SEZ"},
    {"overseas", "Overseas"},
}};

// A character's position here must equal its alphabet_value, because the check character is
// computed as a number and turned back through this string.
constexpr std::string_view kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

int alphabet_value(char c) {
    if (is_digit(c)) return c - '0';
    if (is_upper(c)) return c - 'A' + 10;
    return 0;
}

bool is_ascii(std::string_view s) {
    for (unsigned char c : s) {
        if (c >= 0x80) return false;
    }
    return true;
}

// The caller must have made sure of 15 characters, since positions up to 14 are read unchecked.
// Letters must already be upper case.
bool matches_layout(std::string_view g) {
    for (int i : {0, 1, 7, 8, 9, 10}) {
        if (!is_digit(g[i])) return false;
    }
    for (int i : {2, 3, 4, 5, 6, 11}) {
        if (!is_upper(g[i])) return false;
    }
    // The thirteenth character may be 1 to 9 or a letter, but not 0.
    if (!((g[12] >= '1' && g[12] <= '9') || is_upper(g[12]))) return false;
    if (g[13] != 'Z') return false;
    return is_digit(g[14]) || is_upper(g[14]);
}

// A supply to an SEZ unit or developer counts as inter-state, whatever the two states.
bool is_sez_supply(const Supply& s) { return s.registration != "unregistered" && s.client_category == "sez"; }

}  // namespace

std::span<const GstState> gst_states() { return kStates; }

std::optional<std::string_view> find_state_name(std::string_view code) {
    for (const auto& s : kStates) {
        if (s.code == code) return s.name;
    }
    return std::nullopt;
}

bool is_known_state_code(std::string_view code) { return find_state_name(code).has_value(); }

std::string_view state_name(std::string_view code) {
    if (auto n = find_state_name(code)) return *n;
    fail("\"{}\" is not a GST state code", code);
}

std::span<const GstCategory> gst_categories() { return kCategories; }

bool is_known_gst_category(std::string_view code) {
    for (const auto& c : kCategories) {
        if (c.code == code) return true;
    }
    return false;
}

std::string_view gst_category_label(std::string_view category) {
    for (const auto& c : kCategories) {
        if (c.code == category) return c.label;
    }
    fail("Unknown GST category \"{}\"", category);
}

// The "NA" test comes after trimming and upper-casing, so " na " also becomes empty. Nothing else
// is validated.
std::string normalize_gstin(std::string_view text) {
    std::string g = to_upper_ascii(trim(text));
    if (g == "NA") return "";
    return g;
}

bool has_gstin(std::string_view text) { return !normalize_gstin(text).empty(); }

// Values at odd indexes are doubled, and each product adds its quotient and remainder by 36. A "Z"
// at index 13 is 35, doubled 70, and adds 1 + 34 = 35. A total of 40 leaves 4, and 36 - 4 = 32
// selects "W".
char gstin_check_character(std::string_view first14) {
    int sum = 0;
    for (std::size_t i = 0; i < 14 && i < first14.size(); ++i) {
        int p = alphabet_value(first14[i]) * (i % 2 == 0 ? 1 : 2);
        sum += p / 36 + p % 36;
    }
    int d = sum % 36;
    // The outer remainder matters when d is 0: 36 would be one past the end of the alphabet, and
    // it becomes 0 instead.
    return kAlphabet[static_cast<std::size_t>((36 - d) % 36)];
}

std::optional<std::string> validate_gstin(std::string_view text) {
    std::string g = to_upper_ascii(trim(text));
    // Must come first, as the layout check indexes all 15 positions. Empty text and "NA" also end
    // here with the length error, because this function does not treat them as "no GSTIN".
    if (g.size() != 15 || !is_ascii(g)) return std::string("GSTIN must be 15 characters");
    if (!matches_layout(g)) return std::string("GSTIN format is invalid");
    std::string_view code = std::string_view(g).substr(0, 2);
    if (!is_known_state_code(code)) return fmt::format("GSTIN has an unknown state code {}", code);
    char expected = gstin_check_character(std::string_view(g).substr(0, 14));
    if (g[14] != expected) return fmt::format("GSTIN check digit is wrong (expected {})", expected);
    return std::nullopt;
}

bool gstin_contains_pan(std::string_view gstin, std::string_view pan) {
    std::string g = to_upper_ascii(trim(gstin));
    std::string p = to_upper_ascii(trim(pan));
    if (g.size() != 15 || !is_ascii(g) || p.size() != 10) return false;
    return std::string_view(g).substr(2, 10) == p;
}

// The state code is checked even for an unregistered supplier, who then needs neither GSTIN nor
// PAN. A regular supplier must have a GSTIN that is valid and begins with that state code.
std::optional<std::string> check_supplier_gst(const SupplierGst& s) {
    if (!is_known_state_code(s.state_code)) {
        return fmt::format("Supplier state code \"{}\" is not a valid GST state code. Fix it in Settings.",
                           s.state_code);
    }
    if (s.registration == "unregistered") return std::nullopt;
    if (s.registration != "regular") return fmt::format("Unsupported GST registration type \"{}\"", s.registration);
    std::string g = to_upper_ascii(trim(s.gstin));
    if (g.empty()) return std::string("A registered supplier needs a GSTIN. Add it in Settings.");
    if (auto err = validate_gstin(g)) return fmt::format("Supplier GSTIN: {}", *err);
    std::string_view prefix = std::string_view(g).substr(0, 2);
    if (s.state_code != prefix) {
        return fmt::format("Supplier GSTIN starts with state code {} but the supplier state is {}", prefix,
                           s.state_code);
    }
    // A blank PAN skips this rule; one that is given must match the GSTIN.
    if (!trim(s.pan).empty() && !gstin_contains_pan(g, s.pan)) {
        return std::string("Supplier GSTIN does not contain the supplier PAN");
    }
    return std::nullopt;
}

// The order decides: an unregistered supplier gets None even for an "sez" client. Only the place
// of supply is trimmed, so " 29 " matches supplier state "29" and gives CgstSgst, while "27" gives
// Igst.
TaxType expected_tax_type(const Supply& s) {
    if (s.registration == "unregistered") return TaxType::None;
    if (is_sez_supply(s)) return TaxType::Igst;
    std::string pos = trim(s.place_of_supply);
    if (pos.empty() || pos == s.supplier_state) return TaxType::CgstSgst;
    return TaxType::Igst;
}

std::optional<std::string> check_tax_type(std::string_view sent, const Supply& s) {
    const std::string_view expected = tax_type_name(expected_tax_type(s));
    if (sent == expected) return std::nullopt;
    // For these supplies the two states play no part in the result, so the sentence names the
    // client's category instead.
    if (is_sez_supply(s)) {
        return fmt::format("Tax type \"{}\" does not match \"{}\", which follows from the client's category {}", sent,
                           expected, gst_category_label("sez"));
    }
    // An empty place of supply was treated as the supplier's own state, so the message shows that
    // state rather than a blank.
    const std::string pos = trim(s.place_of_supply);
    return fmt::format(
        "Tax type \"{}\" does not match \"{}\", which follows from supplier state {} and place of supply {}", sent,
        expected, s.supplier_state, pos.empty() ? std::string(s.supplier_state) : pos);
}

}  // namespace tovrin::gst
