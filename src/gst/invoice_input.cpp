/*
 * Reads an invoice and its lines from JSON into plain records, and writes a line back under the
 * same keys. Each reader wraps its value in a RecordReader; the *_or helpers fill in defaults for
 * absent keys, and a value of the wrong type ends the whole read with an exception. Types are
 * checked here, but not ranges or known names: check_line_items judges the lines later.
 */
#include "gst/invoice_input.hpp"

#include <fmt/format.h>

namespace tovrin::gst {

namespace {

// A field with a default: absent gives the default; present must have the right type (null too).
std::string text_or(const RecordReader& r, std::string_view key, std::string_view fallback) {
    const Json* v = r.find(key);
    return v ? json_as_text(*v, key) : std::string(fallback);
}
double number_or(const RecordReader& r, std::string_view key, double fallback) {
    const Json* v = r.find(key);
    return v ? json_as_number(*v, key) : fallback;
}
bool bool_or(const RecordReader& r, std::string_view key, bool fallback) {
    const Json* v = r.find(key);
    return v ? json_as_bool(*v, key) : fallback;
}
std::int64_t i64_or(const RecordReader& r, std::string_view key, std::int64_t fallback) {
    const Json* v = r.find(key);
    return v ? json_as_i64(*v, key) : fallback;
}

}  // namespace

InvoiceItem read_invoice_item(const Json& v) {
    RecordReader r(v, "InvoiceItem");
    InvoiceItem item;
    item.id = r.opt_i64("id");
    item.description = text_or(r, "description", "");
    item.mode = text_or(r, "mode", "fixed");
    item.rate = number_or(r, "rate", 0);
    // The default is a known unit, so a rate line without this key passes validate_unit, while an
    // explicit empty text is refused there.
    item.unit = text_or(r, "unit", "unit");
    // A rate line of 500 without a quantity comes to 50000 × 0 = 0 paise, which check_line_items
    // refuses.
    item.quantity = number_or(r, "quantity", 0);
    item.amount = number_or(r, "amount", 0);
    item.sort_order = i64_or(r, "sortOrder", 0);
    item.hsn_sac = text_or(r, "hsnSac", "");
    return item;
}

InvoiceInput read_invoice_input(const Json& v) {
    RecordReader r(v, "InvoiceInput");
    InvoiceInput in;
    in.invoice_date = r.text("invoiceDate");
    in.due_date = text_or(r, "dueDate", "");
    in.client_id = r.opt_i64("clientId");
    in.client_name = text_or(r, "clientName", "");
    in.client_address = text_or(r, "clientAddress", "");
    in.client_gstin = text_or(r, "clientGstin", "");
    in.po_number = text_or(r, "poNumber", "");
    in.place_of_supply_state_code = text_or(r, "placeOfSupplyStateCode", "");
    // Stays in rupees, and taxRate in percent; invoice_totals expects paise and basis points, so
    // both need converting before they reach it.
    in.discount = number_or(r, "discount", 0);
    in.tax_type = text_or(r, "taxType", "none");
    in.tax_rate = number_or(r, "taxRate", 0);
    in.reverse_charge = bool_or(r, "reverseCharge", false);
    in.bank_account_id = r.opt_i64("bankAccountId");
    in.signature_path = r.opt_text("signaturePath");
    in.notes = text_or(r, "notes", "");
    in.save_client = bool_or(r, "saveClient", false);
    in.draft_id = r.opt_i64("draftId");
    // An absent list and an empty one both leave items empty, which this reader accepts and
    // check_line_items reports.
    if (const Json* items = r.find("items")) {
        if (!items->is_array()) {
            throw JsonReadError(
                fmt::format("invalid type for `items`: {}, expected a sequence", describe_json_value(*items)));
        }
        in.items.reserve(items->size());
        for (const Json& line : *items) in.items.push_back(read_invoice_item(line));
    }
    return in;
}

Json invoice_item_to_json(const InvoiceItem& item) {
    Json j = Json::object();
    // An unset id is written as null, so the key is present in either case.
    j["id"] = item.id ? Json(*item.id) : Json(nullptr);
    j["description"] = item.description;
    j["mode"] = item.mode;
    j["rate"] = item.rate;
    j["unit"] = item.unit;
    j["quantity"] = item.quantity;
    j["amount"] = item.amount;
    j["sortOrder"] = item.sort_order;
    j["hsnSac"] = item.hsn_sac;
    return j;
}

}  // namespace tovrin::gst
