#pragma once
// GST reference data and rules: the state-code table, GST categories, the GSTIN layout and check
// character, the supplier's own GST checks and the choice of tax type.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gst/invoice_arithmetic.hpp"

namespace tovrin::gst {

struct GstState {
    std::string_view code;  // two digits
    std::string_view name;
};

// The 38 rows in table order (no code 25, no 28; 96 "Other Countries", 97 "Other Territory").
std::span<const GstState> gst_states();

// Exact, case-sensitive match; nothing trimmed.
bool is_known_state_code(std::string_view code);
// The state's name; AppError "\"{code}\" is not a GST state code" otherwise.
std::string_view state_name(std::string_view code);
// The name, or nothing (no error).
std::optional<std::string_view> find_state_name(std::string_view code);

struct GstCategory {
    std::string_view code;   // stored code of a client
    std::string_view label;  // label sent to ERPNext
};
// registered_regular, composition, unregistered, sez, overseas.
std::span<const GstCategory> gst_categories();
bool is_known_gst_category(std::string_view code);  // exact
// The label; AppError "Unknown GST category \"{}\"" otherwise (exact match, nothing trimmed).
std::string_view gst_category_label(std::string_view category);

// Trimmed and ASCII upper-cased; "NA" (any case) becomes "". The stored form of a GSTIN.
std::string normalize_gstin(std::string_view text);
// False when the text, trimmed, is empty or "NA" in any letter case; true otherwise (even when invalid).
bool has_gstin(std::string_view text);

// The check character of the first 14 characters of a GSTIN (upper-case ASCII, alphabet 0-9A-Z).
char gstin_check_character(std::string_view first14);

// Nothing, or the error text: "GSTIN must be 15 characters", "GSTIN format is invalid",
// "GSTIN has an unknown state code {}", "GSTIN check digit is wrong (expected {})".
// The text is trimmed and upper-cased first.
std::optional<std::string> validate_gstin(std::string_view text);

// Both trimmed and upper-cased; true when the GSTIN is 15 ASCII bytes, the PAN 10 bytes, and
// GSTIN characters 3 to 12 equal the PAN.
bool gstin_contains_pan(std::string_view gstin, std::string_view pan);

// The supplier's GST fields of the settings record, as stored.
struct SupplierGst {
    std::string_view state_code;    // vendorStateCode
    std::string_view registration;  // gstRegistration
    std::string_view gstin;         // vendorGstin
    std::string_view pan;           // vendorPan
};

// Nothing, or the first failing rule's text (supplier state, registration, GSTIN, state match, PAN).
std::optional<std::string> check_supplier_gst(const SupplierGst& supplier);

// What decides an invoice's tax type.
struct Supply {
    std::string_view registration;     // the supplier's gstRegistration
    std::string_view supplier_state;   // vendorStateCode, as stored
    std::string_view place_of_supply;  // as sent
    std::string_view client_category;  // of the saved client the invoice names; empty when it names none
};

// "unregistered" gives None. A supply to an SEZ unit or developer (client category "sez") is
// inter-state whatever the states, so it gives Igst. Otherwise an empty place of supply (trimmed)
// or one equal to the supplier state (as stored) gives CgstSgst, and any other Igst.
TaxType expected_tax_type(const Supply& supply);

// Nothing when the sent tax type is the one that follows for the supply; otherwise the sentence
// that says which one follows and why ("Tax type \"igst\" does not match \"cgst_sgst\", which
// follows from supplier state 29 and place of supply 29").
std::optional<std::string> check_tax_type(std::string_view sent, const Supply& supply);

}  // namespace tovrin::gst
