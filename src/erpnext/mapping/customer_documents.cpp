/*
 * Builds the Customer and Address documents from a client, each paired with the route it is posted
 * to, and refuses bad input by throwing before a document is returned. The Address links to the
 * Customer by its ERPNext name, so that name has to be known first. The PIN and state checks are a
 * separate call that map_address does not make itself. Saving the Address name reports trouble as
 * a returned error, not as an exception.
 */
#include "erpnext/mapping/customer_documents.hpp"

#include <algorithm>
#include <map>
#include <vector>

#include <fmt/format.h>

#include "gst/gst_rules.hpp"
#include "util/text.hpp"

namespace tovrin::erpnext {

namespace {

// A blank value leaves the key out of the document altogether instead of sending an empty string.
void insert_nonblank(SortedJson& doc, const char* key, std::string_view value) {
    std::string t = trim(value);
    if (!t.empty()) doc[key] = t;
}

// For other categories add_gst_fields sends the category label but no GSTIN.
bool registered_category(const std::string& category) {
    return category == "registered_regular" || category == "composition" || category == "sez";
}

// The first two digits of a valid PIN, per GST state code.
const std::map<std::string, std::vector<std::string>>& pin_prefixes() {
    // Built once, on the first call, and only read afterwards. A state may have several prefixes
    // and a prefix may belong to several states, such as 79 below.
    static const std::map<std::string, std::vector<std::string>> table = [] {
        std::map<std::string, std::vector<std::string>> t = {
            {"01", {"18", "19"}},
            {"02", {"17"}},
            {"03", {"14", "15", "16"}},
            {"04", {"16"}},
            {"05", {"24", "25", "26"}},
            {"06", {"12", "13"}},
            {"07", {"11"}},
            {"08", {"30", "31", "32", "33", "34"}},
            {"09", {"20", "21", "22", "23", "24", "25", "26", "27", "28"}},
            {"10", {"80", "81", "82", "83", "84", "85"}},
            {"11", {"73", "75"}},
            {"18", {"78"}},
            {"19", {"70", "71", "72", "73", "74"}},
            {"20", {"81", "82", "83"}},
            {"21", {"75", "76", "77"}},
            {"22", {"49"}},
            {"23", {"45", "46", "47", "48"}},
            {"24", {"36", "37", "38", "39"}},
            {"26", {"39"}},
            {"27", {"40", "41", "42", "43", "44"}},
            {"29", {"56", "57", "58", "59"}},
            {"30", {"40"}},
            {"31", {"68"}},
            {"32", {"67", "68", "69"}},
            {"33", {"60", "61", "62", "63", "64"}},
            {"34", {"53", "60", "67"}},
            {"35", {"74"}},
            {"36", {"50", "51", "52"}},
            {"37", {"50", "51", "52", "53"}},
            {"38", {"19"}},
        };
        for (const char* code : {"12", "13", "14", "15", "16", "17"}) t[code] = {"79"};
        return t;
    }();
    return table;
}

// The category is always set, the GSTIN only for a registered category that has one. It is
// upper-cased before it is validated and sent. Only map_customer asks for validation; map_address
// passes false.
void add_gst_fields(SortedJson& doc, const PushClient& client, bool validate) {
    doc["gst_category"] = std::string(gst::gst_category_label(client.gst_category));
    if (registered_category(client.gst_category) && gst::has_gstin(client.gstin)) {
        std::string g = to_upper_ascii(trim(client.gstin));
        if (validate) {
            if (auto problem = gst::validate_gstin(g)) fail("Client GSTIN: {}", *problem);
        }
        doc["gstin"] = g;
    }
}

std::string first_line_of_address(const PushClient& client) {
    std::string line1 = trim(client.address_line1);
    if (!line1.empty()) return line1;
    std::string addr = trim(client.address);
    std::size_t nl = addr.find('\n');
    return trim(nl == std::string::npos ? addr : addr.substr(0, nl));
}

}  // namespace

// Only the name is mandatory; a blank group or territory is left out. GST fields are added only
// when india_compliance is true.
MappedDocument map_customer(const PushClient& client, const StoredErpnextConfig& settings, bool india_compliance) {
    std::string name = trim(client.name);
    if (name.empty()) throw AppError("The client has no name.");
    SortedJson doc = SortedJson::object();
    doc["customer_name"] = name;
    doc["customer_type"] = "Company";
    insert_nonblank(doc, "customer_group", settings.customer_group);
    insert_nonblank(doc, "territory", settings.territory);
    if (india_compliance) add_gst_fields(doc, client, true);
    return {std::move(doc), {"api", "resource", "Customer"}};
}

bool client_has_address(const PushClient& client) {
    return !is_blank(client.address_line1) || !is_blank(client.address) || !is_blank(client.city) ||
           !is_blank(client.pincode);
}

// Returns quietly when all is well. A blank PIN skips both PIN checks, a state code without a
// table entry skips the prefix check, and a blank state code skips the GSTIN comparison.
void check_client_address(const PushClient& client) {
    const std::string name = trim(client.name);
    const std::string code = trim(client.state_code);
    auto found = gst::find_state_name(code);
    const std::string state = found ? std::string(*found) : std::string("that state");
    const std::string pin = trim(client.pincode);
    if (!pin.empty()) {
        // The size is tested first, so reading the first character is valid; a leading zero is
        // refused.
        bool valid = pin.size() == 6 && pin[0] != '0' &&
                     std::all_of(pin.begin(), pin.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!valid) fail("{}: the PIN code \"{}\" is not a valid 6-digit PIN.", name, pin);
        auto it = pin_prefixes().find(code);
        if (it != pin_prefixes().end()) {
            const auto& allowed = it->second;
            // For state 27, PIN 411001 passes because "41" is listed, while 110001 is refused
            // because "11" is not.
            if (std::find(allowed.begin(), allowed.end(), pin.substr(0, 2)) == allowed.end()) {
                fail("{}: the PIN code {} does not belong to {}. Fix the client's address before sending.", name, pin,
                     state);
            }
        }
    }
    if (!code.empty() && is_registered_client(client)) {
        std::string g = to_upper_ascii(trim(client.gstin));
        // The first two characters of a GSTIN are its state code, so 29 against an address in
        // state 27 is refused. A code that is not two characters long can never match and is
        // refused as well.
        if (g.size() >= 2 && (code.size() != 2 || g.substr(0, 2) != code)) {
            fail("{}: the GSTIN {} starts with state code {}, but the address state is {} ({}).", name, g, g.substr(0, 2),
                 state, code);
        }
    }
}

MappedDocument map_address(const PushClient& client, const std::string& customer_name, bool india_compliance) {
    std::string customer = trim(customer_name);
    if (customer.empty()) throw AppError("The ERPNext customer is not resolved.");
    std::string line1 = first_line_of_address(client);
    if (line1.empty()) throw AppError("The client address needs a first line.");
    std::string city = trim(client.city);
    if (city.empty()) throw AppError("The client address needs a city.");
    SortedJson doc = SortedJson::object();
    doc["address_title"] = trim(client.name);
    doc["address_type"] = "Billing";
    doc["address_line1"] = line1;
    insert_nonblank(doc, "address_line2", client.address_line2);
    doc["city"] = city;
    std::string code = trim(client.state_code);
    if (!code.empty()) {
        // The document carries the state's name, while the client stores its code.
        doc["state"] = trim(gst::state_name(code));
    } else if (india_compliance) {
        throw AppError("The client address needs a state.");
    }
    insert_nonblank(doc, "pincode", client.pincode);
    doc["country"] = "India";
    if (india_compliance) add_gst_fields(doc, client, false);
    // The braces nest to an array holding one object, since links is a child table with one row
    // per linked record.
    doc["links"] = SortedJson::array({{{"link_doctype", "Customer"}, {"link_name", customer}}});
    return {std::move(doc), {"api", "resource", "Address"}};
}

// An empty return means the statement ran. The number of updated rows is not looked at, so a
// client that no longer exists is not reported.
std::optional<ErpError> save_client_address(SharedDb& db, const std::string& address_name, std::int64_t client_id) {
    try {
        db.with([&](db::Connection& c) {
            try {
                c.execute("UPDATE clients SET erpnext_address = ?1 WHERE id = ?2", address_name, client_id);
            } catch (const AppError& e) {
                // The prefix marks errors of the statement itself; errors from getting at the
                // database reach the outer handler without it.
                throw AppError(fmt::format("Could not read or save the sync state: {}", e.what()));
            }
        });
    } catch (const AppError& e) {
        std::string text = e.what();
        // Statement errors already carry their prefix, so this comparison singles out the bare
        // lock message.
        if (text == kPoisonedLock) text = fmt::format("The database is busy: {}", text);
        return erp_error_new(ErpErrorKind::precondition, text);
    }
    return std::nullopt;
}

}  // namespace tovrin::erpnext
