/*
 * Gathers what a push needs from local data: the client, an item code for each invoice line and
 * the stored detection result. A stored client is preferred and the invoice's own client fields
 * are the fallback. Item codes are matched by description, with both sides trimmed and lower-cased
 * the same way. Missing or unusable stored data shows up as empty values.
 */
#include "erpnext/mapping/push_inputs.hpp"

#include <cwctype>
#include <map>

#include <locale.h>

#include "gst/gst_rules.hpp"
#include "util/text.hpp"
#include "util/utf8_codec.hpp"

namespace tovrin::erpnext {

namespace {

// Turns blank text into no value, but returns other text untrimmed.
std::optional<std::string> non_blank_text(const std::optional<std::string>& v) {
    if (!v || is_blank(*v)) return std::nullopt;
    return v;
}

std::string member_text(const Json& obj, const char* key) {
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

// Text that does not parse and JSON that is not an object are both reported as no value.
std::optional<Json> parse_object(const std::string& stored) {
    std::optional<Json> v = parse_json_loose(stored);
    if (!v || !v->is_object()) return std::nullopt;
    return v;
}

}  // namespace

// Maps one code point to one code point, so "É" becomes "é". Without the locale only ASCII letters
// change.
std::string lower_unicode(std::string_view text) {
    static locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        std::size_t n = utf8_decode_at(text, i, cp);
        if (n == 0) {
            // A byte that cannot be decoded is copied as it is, and stepping over it keeps the
            // loop moving.
            out.push_back(text[i]);
            ++i;
            continue;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp >= 'A' && cp <= 'Z' ? cp + 32 : cp));
        } else if (utf8 != static_cast<locale_t>(nullptr)) {
            utf8_append(out, static_cast<char32_t>(towlower_l(static_cast<wint_t>(cp), utf8)));
        } else {
            utf8_append(out, cp);
        }
        i += n;
    }
    return out;
}

// The invoice's copy is used when it has no integer clientId and also when that id finds no
// record. Only name, address, GSTIN and category are filled then; the rest keeps its defaults.
PushClient load_client_row(db::Connection& c, const Json& invoice) {
    std::optional<std::int64_t> client_id;
    if (auto it = invoice.find("clientId"); it != invoice.end() && it->is_number_integer()) {
        client_id = it->get<std::int64_t>();
    }
    if (client_id) {
        if (std::optional<Client> stored = load_record(c, kClientTable, *client_id)) {
            PushClient p{*stored};
            c.query_row(
                "SELECT erpnext_customer, erpnext_address FROM clients WHERE id = ?1",
                [&](const db::Row& r) {
                    p.erpnext_customer = non_blank_text(r.opt_text(0));
                    p.erpnext_address = non_blank_text(r.opt_text(1));
                    return 0;
                },
                *client_id);
            return p;
        }
    }
    PushClient p;
    p.name = member_text(invoice, "clientName");
    p.address = member_text(invoice, "clientAddress");
    p.gstin = member_text(invoice, "clientGstin");
    // The invoice copy supplies no category, so it is derived from whether a GSTIN is present.
    p.gst_category = gst::has_gstin(p.gstin) ? "registered_regular" : "unregistered";
    return p;
}

// Returns one slot per line in the same order, empty where no preset matches, so callers can pair
// the two by index. Lines that are not an array give an empty result.
LineItemCodes load_item_codes(db::Connection& c, const Json& lines) {
    std::map<std::string, std::string> codes;
    auto st = c.prepare(
        "SELECT description, erpnext_item_code FROM item_presets WHERE erpnext_item_code IS NOT NULL ORDER BY id DESC");
    while (st.step()) {
        db::Row r = st.row();
        std::string code = trim(r.text(1));
        // Skipped before the map is touched, so a blank code cannot replace a usable one.
        if (code.empty()) continue;
        // Rows arrive with the highest id first and later ones overwrite, so the lowest id wins:
        // of presets 8 and 3 with the same description, the code of 3 stays.
        codes[lower_unicode(trim(r.text(0)))] = code;
    }
    LineItemCodes out;
    if (!lines.is_array()) return out;
    for (const auto& line : lines) {
        auto it = codes.find(lower_unicode(trim(member_text(line, "description"))));
        if (it == codes.end()) {
            out.emplace_back(std::nullopt);
        } else {
            out.emplace_back(it->second);
        }
    }
    return out;
}

// An empty object counts as no result, the same as text that does not parse.
bool has_detect_result(const std::string& stored) {
    auto v = parse_object(stored);
    return v && !v->empty();
}

// No value means not known, which callers must keep apart from a stored false.
std::optional<bool> detected_india_compliance(const std::string& stored) {
    auto v = parse_object(stored);
    if (!v) return std::nullopt;
    auto it = v->find("indiaCompliance");
    if (it == v->end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

// Needs both a GSTIN and a registered category; "NA" in upper or lower case counts as no GSTIN.
bool is_registered_client(const PushClient& client) {
    std::string g = trim(client.gstin);
    if (g.empty() || iequals_ascii(g, "NA")) return false;
    return client.gst_category == "registered_regular" || client.gst_category == "composition" ||
           client.gst_category == "sez";
}

}  // namespace tovrin::erpnext
