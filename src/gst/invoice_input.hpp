#pragma once
// The records through which an invoice enters the core: InvoiceInput (the argument `input` of
// issue_invoice) and InvoiceItem (one line; also the line of a stored invoice).
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "util/strict_json.hpp"

namespace tovrin::gst {

struct InvoiceItem {
    std::optional<std::int64_t> id;  // row id of a stored line; ignored on input
    std::string description;
    std::string mode = "fixed";      // "fixed" or "rate"
    double rate = 0;                 // rupees per unit ("rate" lines)
    std::string unit = "unit";
    double quantity = 0;             // missing on input means 0, not 1
    double amount = 0;               // rupees ("fixed" lines); the computed amount of a stored line
    std::int64_t sort_order = 0;     // ignored on input: the array order counts
    std::string hsn_sac;
};

struct InvoiceInput {
    std::string invoice_date;  // the only required key
    std::string due_date;
    std::optional<std::int64_t> client_id;
    std::string client_name;
    std::string client_address;
    std::string client_gstin;
    std::string po_number;
    std::string place_of_supply_state_code;
    double discount = 0;          // rupees
    std::string tax_type = "none";
    double tax_rate = 0;          // percent
    bool reverse_charge = false;
    std::optional<std::int64_t> bank_account_id;
    std::optional<std::string> signature_path;
    std::string notes;
    bool save_client = false;
    std::optional<std::int64_t> draft_id;
    std::vector<InvoiceItem> items;
};

// Strict readers. Keys are exact; unknown keys are ignored; a duplicate key, a missing
// `invoiceDate`, a value of the wrong type (12.0 where an integer is expected) are refused with a
// JsonReadError whose text names the key ("missing field `invoiceDate`", "invalid type for `clientId`
// ...", "invalid type: ..., expected struct InvoiceInput"). Use them through
// CommandContext::record so the complaint becomes the command layer's argument error.
InvoiceInput read_invoice_input(const Json& v);
InvoiceItem read_invoice_item(const Json& v);

// A line as JSON, keys in the order id, description, mode, rate, unit, quantity, amount, sortOrder, hsnSac.
Json invoice_item_to_json(const InvoiceItem& item);

}  // namespace tovrin::gst
