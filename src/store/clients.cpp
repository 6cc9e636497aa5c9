#include "store/clients.hpp"

#include <vector>

#include <fmt/format.h>

#include "gst/gst_rules.hpp"
#include "util/clock.hpp"
#include "util/text.hpp"

namespace tovrin {

const char* const kClientColumns =
    "c.id, c.name, c.address, c.gstin, c.state_code, c.po_number, c.created_at, c.address_line1, c.address_line2, "
    "c.city, c.pincode, c.gst_category, c.default_notes, c.payment_terms_days, "
    "(SELECT COUNT(*) FROM invoices i WHERE i.client_id = c.id)";

Client read_client_row(const db::Row& row) {
    Client c;
    c.id = row.i64(0);
    c.name = row.text(1);
    c.address = row.text(2);
    c.gstin = row.text(3);
    c.state_code = row.text(4);
    c.po_number = row.text(5);
    c.created_at = row.text(6);
    c.address_line1 = row.text(7);
    c.address_line2 = row.text(8);
    c.city = row.text(9);
    c.pincode = row.text(10);
    c.gst_category = row.text(11);
    c.default_notes = row.text(12);
    c.payment_terms_days = row.opt_i64(13);
    c.invoice_count = row.i64(14);
    return c;
}

Json client_to_json(const Client& c) {
    Json j = Json::object();
    j["id"] = c.id ? Json(*c.id) : Json(nullptr);
    j["name"] = c.name;
    j["address"] = c.address;
    j["gstin"] = c.gstin;
    j["stateCode"] = c.state_code;
    j["poNumber"] = c.po_number;
    j["createdAt"] = c.created_at;
    j["addressLine1"] = c.address_line1;
    j["addressLine2"] = c.address_line2;
    j["city"] = c.city;
    j["pincode"] = c.pincode;
    j["gstCategory"] = c.gst_category;
    j["defaultNotes"] = c.default_notes;
    j["paymentTermsDays"] = c.payment_terms_days ? Json(*c.payment_terms_days) : Json(nullptr);
    j["invoiceCount"] = c.invoice_count;
    return j;
}

namespace {
std::string text_or(const RecordReader& r, std::string_view key, std::string_view fallback) {
    const Json* v = r.find(key);
    return v ? json_as_text(*v, key) : std::string(fallback);
}
}  // namespace

Client client_from_json(const Json& v) {
    RecordReader r(v, "Client");
    Client c;
    c.id = r.opt_i64("id");
    c.name = r.text("name");
    c.address = text_or(r, "address", "");
    c.gstin = text_or(r, "gstin", "");
    c.state_code = text_or(r, "stateCode", "");
    c.po_number = text_or(r, "poNumber", "");
    c.created_at = text_or(r, "createdAt", "");
    c.address_line1 = text_or(r, "addressLine1", "");
    c.address_line2 = text_or(r, "addressLine2", "");
    c.city = text_or(r, "city", "");
    c.pincode = text_or(r, "pincode", "");
    c.gst_category = text_or(r, "gstCategory", "unregistered");
    c.default_notes = text_or(r, "defaultNotes", "");
    c.payment_terms_days = r.opt_i64("paymentTermsDays");
    if (const Json* n = r.find("invoiceCount")) c.invoice_count = json_as_i64(*n, "invoiceCount");
    return c;
}

std::string compose_client_address(std::string_view line1, std::string_view line2, std::string_view city,
                                   std::string_view state_code, std::string_view pincode) {
    std::string code = trim(state_code);
    std::string state = code.empty() ? std::string() : std::string(gst::find_state_name(code).value_or(""));
    std::string place;
    for (std::string_view part : {city, std::string_view(state)}) {
        if (part.empty()) continue;
        if (!place.empty()) place += ", ";
        place += part;
    }
    std::string tail;
    if (!place.empty() && !pincode.empty()) {
        tail = fmt::format("{} - {}", place, pincode);
    } else {
        tail = place.empty() ? std::string(pincode) : place;
    }
    std::string out;
    for (std::string_view part : {line1, line2, std::string_view(tail)}) {
        if (part.empty()) continue;
        if (!out.empty()) out += '\n';
        out += part;
    }
    return out;
}

namespace {
bool is_six_digits(std::string_view s) {
    if (s.size() != 6) return false;
    for (char ch : s) {
        if (ch < '0' || ch > '9') return false;
    }
    return true;
}
}  // namespace

Client normalize_client(const Client& in) {
    Client c = in;
    c.name = trim(in.name);
    if (c.name.empty()) throw AppError("Client name is required");
    c.gstin = gst::normalize_gstin(in.gstin);
    if (!c.gstin.empty()) {
        if (auto err = gst::validate_gstin(c.gstin)) fail("Client GSTIN: {}", *err);
    }
    c.state_code = trim(in.state_code);
    if (!c.state_code.empty()) {
        if (!gst::is_known_state_code(c.state_code)) fail("\"{}\" is not a valid GST state code", c.state_code);
        if (!c.gstin.empty() && c.gstin.substr(0, 2) != c.state_code) {
            fail("GSTIN starts with state code {}, but the client's state is {}", c.gstin.substr(0, 2), c.state_code);
        }
    }
    if (!gst::is_known_gst_category(in.gst_category)) fail("Unknown GST category \"{}\"", in.gst_category);
    c.pincode = trim(in.pincode);
    if (!c.pincode.empty() && !is_six_digits(c.pincode)) throw AppError("Pincode must be 6 digits");
    if (c.payment_terms_days && (*c.payment_terms_days < 0 || *c.payment_terms_days > 365)) {
        throw AppError("Payment terms must be between 0 and 365 days");
    }
    c.address_line1 = trim(in.address_line1);
    c.address_line2 = trim(in.address_line2);
    c.city = trim(in.city);
    if (!c.address_line1.empty() || !c.address_line2.empty() || !c.city.empty() || !c.pincode.empty()) {
        c.address = compose_client_address(c.address_line1, c.address_line2, c.city, c.state_code, c.pincode);
    }  // otherwise the address text is kept exactly as given
    return c;
}

std::optional<Client> load_client(db::Connection& c, std::int64_t id) {
    return c.query_opt(fmt::format("SELECT {} FROM clients c WHERE c.id = ?1", kClientColumns), read_client_row, id);
}

Client save_client_locked(db::Connection& c, const Client& in) {
    Client v = normalize_client(in);
    std::int64_t id = 0;
    if (!v.id) {
        c.execute("INSERT INTO clients (name, address, gstin, state_code, po_number, created_at, address_line1, "
                  "address_line2, city, pincode, gst_category, default_notes, payment_terms_days) "
                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)",
                  v.name, v.address, v.gstin, v.state_code, v.po_number, stored_time_now(), v.address_line1,
                  v.address_line2, v.city, v.pincode, v.gst_category, v.default_notes, v.payment_terms_days);
        id = c.last_insert_rowid();
    } else {
        id = *v.id;
        std::int64_t changed = c.execute(
            "UPDATE clients SET name = ?1, address = ?2, gstin = ?3, state_code = ?4, po_number = ?5, "
            "address_line1 = ?6, address_line2 = ?7, city = ?8, pincode = ?9, gst_category = ?10, "
            "default_notes = ?11, payment_terms_days = ?12 WHERE id = ?13",
            v.name, v.address, v.gstin, v.state_code, v.po_number, v.address_line1, v.address_line2, v.city,
            v.pincode, v.gst_category, v.default_notes, v.payment_terms_days, id);
        if (changed == 0) throw AppError("Client not found");
    }
    return c.query_row(fmt::format("SELECT {} FROM clients c WHERE c.id = ?1", kClientColumns), read_client_row, id);
}

}  // namespace tovrin
