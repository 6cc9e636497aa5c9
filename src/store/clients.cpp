#include "store/clients.hpp"

#include <vector>

#include <fmt/format.h>

#include "gst/gst_rules.hpp"
#include "util/clock.hpp"
#include "util/text.hpp"

namespace tovrin {

namespace {
using F = RecordField<Client>;
// The last entry is an expression, not a column: the LEFT JOIN gives null for a client with no
// invoices, and COALESCE turns that into 0. Its derived role keeps it out of inserts and updates.
constexpr F kClientFields[] = {
    {"name", "name", &Client::name, FieldRole::stored, true},
    {"address", "address", &Client::address},
    {"gstin", "gstin", &Client::gstin},
    {"stateCode", "state_code", &Client::state_code},
    {"poNumber", "po_number", &Client::po_number},
    {"createdAt", "created_at", &Client::created_at, FieldRole::created},
    {"addressLine1", "address_line1", &Client::address_line1},
    {"addressLine2", "address_line2", &Client::address_line2},
    {"city", "city", &Client::city},
    {"pincode", "pincode", &Client::pincode},
    {"gstCategory", "gst_category", &Client::gst_category},
    {"defaultNotes", "default_notes", &Client::default_notes},
    {"paymentTermsDays", "payment_terms_days", &Client::payment_terms_days},
    {"invoiceCount", "COALESCE(invoice_counts.invoices, 0)", &Client::invoice_count, FieldRole::derived},
};
}  // namespace

// The invoices are counted in one pass for all clients: counted per client, each count would read
// the whole invoice table again (client_id has no index).
constinit const RecordTable<Client> kClientTable{
    "clients",
    "Client",
    kClientFields,
    "name COLLATE NOCASE ASC",
    "Client not found",
    "LEFT JOIN (SELECT client_id, COUNT(*) AS invoices FROM invoices GROUP BY client_id) AS invoice_counts "
    "ON invoice_counts.client_id = clients.id",
};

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
    // The dash appears only between two non-empty halves. City Pune, state Maharashtra and pincode
    // 411001 give "Pune, Maharashtra - 411001"; without the pincode just the place remains, and
    // without a place just the pincode.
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
    // Starting from a copy lets fields without a rule here, such as id, po_number and
    // default_notes, pass through unchanged.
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
        // Compared only when both are given: a GSTIN starting with 27 is refused for a client in
        // state 29.
        if (!c.gstin.empty() && c.gstin.substr(0, 2) != c.state_code) {
            fail("GSTIN starts with state code {}, but the client's state is {}", c.gstin.substr(0, 2), c.state_code);
        }
    }
    if (!gst::is_known_gst_category(in.gst_category)) fail("Unknown GST category \"{}\"", in.gst_category);
    c.pincode = trim(in.pincode);
    if (!c.pincode.empty() && !is_six_digits(c.pincode)) throw AppError("Pincode must be 6 digits");
    // An empty value skips this check, and 0 and 365 themselves pass.
    if (c.payment_terms_days && (*c.payment_terms_days < 0 || *c.payment_terms_days > 365)) {
        throw AppError("Payment terms must be between 0 and 365 days");
    }
    c.address_line1 = trim(in.address_line1);
    c.address_line2 = trim(in.address_line2);
    c.city = trim(in.city);
    // The parts are already trimmed, so one holding only spaces counts as empty. A state code
    // alone does not trigger the rebuild, which would replace the given address with just a state
    // name.
    if (!c.address_line1.empty() || !c.address_line2.empty() || !c.city.empty() || !c.pincode.empty()) {
        c.address = compose_client_address(c.address_line1, c.address_line2, c.city, c.state_code, c.pincode);
    }  // otherwise the address text is kept exactly as given
    return c;
}

Client save_client(db::Connection& c, const Client& in) { return save_record(c, kClientTable, normalize_client(in)); }

}  // namespace tovrin
