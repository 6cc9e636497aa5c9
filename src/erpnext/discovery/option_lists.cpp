/*
 * Fetches the choices of the settings form from the site one request at a time and turns each
 * usable row into an entry with name, label and detail. Most lists are described by a ListSpec,
 * which load_options fetches and converts in one shared step; naming series are read from the
 * Sales Invoice form definition instead, and addresses get a second attempt. Results and recorded
 * failures gather in two objects local to the call, and a fatal error drops both.
 */
#include "erpnext/discovery/option_lists.hpp"

#include <fmt/format.h>

#include "erpnext/client/erp_request.hpp"
#include "util/text.hpp"

namespace tovrin::erpnext {

namespace {

// A missing key, a null and a non-string value all come back as empty text, so callers handle
// absent and blank the same way.
std::string row_text(const Json& row, const std::string& key) {
    if (!row.is_object()) return {};
    auto it = row.find(key);
    if (it == row.end() || !it->is_string()) return {};
    return trim(it->get_ref<const std::string&>());
}

Json entry(std::string name, std::string label, std::string detail) {
    Json e = Json::object();
    e["name"] = std::move(name);
    e["label"] = std::move(label);
    e["detail"] = std::move(detail);
    return e;
}

// key is the member of the result that receives the list. fields must include "name", the label
// field and each detail field, because entries are built only from what the request asked for; a
// field left out of it merely reads as blank.
struct ListSpec {
    const char* key;
    const char* doctype;
    std::vector<std::string> fields;
    Json filters;  // null: none
    const char* label_field;
    std::vector<std::string> detail_fields;
};

// Rows keep the order of the site's answer. A Company row with name "North", a blank company_name,
// abbr "N" and currency "INR" gets the label "North" and the detail "N · INR"; blank detail parts
// leave no stray separator.
Json entries_from_rows(const std::vector<Json>& rows, const ListSpec& spec) {
    Json out = Json::array();
    for (const auto& row : rows) {
        std::string name = row_text(row, "name");
        // The name is what identifies the record, so a row without one cannot be offered.
        if (name.empty()) continue;
        std::string label = row_text(row, spec.label_field);
        if (label.empty()) label = name;
        std::string detail;
        for (const auto& f : spec.detail_fields) {
            std::string part = row_text(row, f);
            if (part.empty()) continue;
            if (!detail.empty()) detail += " \u00B7 ";
            detail += part;
        }
        out.push_back(entry(std::move(name), std::move(label), std::move(detail)));
    }
    return out;
}

Json filter(const char* field, Json value) { return Json::array({field, "=", std::move(value)}); }
// The leading doctype makes the condition apply to the Dynamic Link child rows of a document
// instead of its own fields.
Json link_filter(const char* field, Json value) { return Json::array({"Dynamic Link", field, "=", std::move(value)}); }

// These kinds concern the connection or the login as a whole, so later lists would be likely to
// fail too. Other kinds are treated as the problem of a single list.
bool is_fatal(ErpErrorKind k) {
    return k == ErpErrorKind::auth || k == ErpErrorKind::timeout || k == ErpErrorKind::network ||
           k == ErpErrorKind::config || k == ErpErrorKind::protocol;
}

}  // namespace

// Splits the series at its dots, which add no length themselves, and sums the width of each part.
// "INV-.YYYY.-.#####" gives 4 + 4 + 1 + 5 = 14. Literal parts are counted in characters, not
// bytes.
std::size_t series_name_length(std::string_view series) {
    std::size_t total = 0;
    bool counter = false;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = series.find('.', start);
        std::string_view part = series.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (!part.empty()) {
            if (part.find_first_not_of('#') == std::string_view::npos) {
                total += part.size();
                counter = true;
            } else if (part == "YYYY") {
                total += 4;
            } else if (part == "YY" || part == "MM" || part == "DD") {
                total += 2;
            } else if (part == "FY") {
                total += 7;
            } else {
                total += utf8_length(part);
            }
        }
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // A series without a part made only of # still gets a counter from ERPNext, taken as five
    // digits: "INV-" gives 4 + 5 = 9.
    return counter ? total : total + 5;
}

// Takes the first document of the answer, finds its naming_series field and makes one entry for
// each non-blank line of the options. An answer of another shape gives an empty array, not an
// error.
Json naming_series_entries(const Json& answer) {
    Json out = Json::array();
    if (!answer.is_object()) return out;
    const Json* docs = nullptr;
    // A top-level docs wins over one inside message, even when it turns out not to be an array.
    if (auto it = answer.find("docs"); it != answer.end()) {
        docs = &*it;
    } else if (auto m = answer.find("message"); m != answer.end() && m->is_object()) {
        if (auto d = m->find("docs"); d != m->end()) docs = &*d;
    }
    if (docs == nullptr || !docs->is_array() || docs->empty() || !(*docs)[0].is_object()) return out;
    const Json& first = (*docs)[0];
    auto fields = first.find("fields");
    if (fields == first.end() || !fields->is_array()) return out;
    const Json* field = nullptr;
    for (const auto& f : *fields) {
        if (row_text(f, "fieldname") == "naming_series") {
            field = &f;
            break;
        }
    }
    if (field == nullptr) return out;
    std::string options = row_text(*field, "options");
    std::size_t start = 0;
    // With empty options the body runs once on an empty line, adds nothing and leaves through the
    // break.
    while (start <= options.size()) {
        std::size_t nl = options.find('\n', start);
        std::string_view line = std::string_view(options).substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string t = trim(line);
        if (!t.empty()) out.push_back(entry(t, t, fmt::format("e.g. {} digits", series_name_length(t))));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

// A blank company is allowed and skips the lists that depend on one. The caller gets either a
// complete object, possibly with recorded errors, or the fatal error alone.
std::variant<Json, ErpError> load_options(const ErpClient& client, const std::string& company) {
    Json result = Json::object();
    // Each list starts as an empty array, so a skipped or failed one is still present with the
    // same type.
    for (const char* key : {"companies", "companyAddresses", "incomeAccounts", "taxAccounts", "taxTemplates",
                            "namingSeries", "itemGroups", "uoms", "costCenters", "priceLists", "customerGroups",
                            "territories"}) {
        result[key] = Json::array();
    }
    Json errors = Json::array();

    // A failure of one list: fatal kinds end the load, the others are recorded.
    auto record = [&](const char* key, const ErpError& e) -> bool {
        // False tells the caller to give up and return the error; nothing is recorded in that
        // case.
        if (is_fatal(e.kind)) return false;
        Json err = Json::object();
        err["list"] = key;
        err["message"] = erp_error_text(e);
        errors.push_back(std::move(err));
        return true;
    };
    // An empty return means carry on, also after a recorded failure, so callers only have to test
    // for a fatal error.
    auto run_list = [&](const ListSpec& spec) -> std::optional<ErpError> {
        auto rows = list_documents(client, spec.doctype, spec.fields, spec.filters, "name asc");
        if (auto* e = std::get_if<ErpError>(&rows)) {
            if (!record(spec.key, *e)) return *e;
            return std::nullopt;
        }
        result[spec.key] = entries_from_rows(std::get<std::vector<Json>>(rows), spec);
        return std::nullopt;
    };

    // Frappe keeps checkboxes as 0 or 1, hence the integer filters. is_group 0 leaves out tree
    // nodes that only hold others; item groups carry no such filter, so their group nodes are
    // listed as well.
    const std::vector<ListSpec> first = {
        {"companies", "Company", {"name", "company_name", "abbr", "country", "default_currency"}, nullptr,
         "company_name", {"abbr", "default_currency"}},
        {"itemGroups", "Item Group", {"name"}, nullptr, "name", {}},
        {"uoms", "UOM", {"name"}, Json::array({filter("enabled", 1)}), "name", {}},
        {"priceLists", "Price List", {"name"}, Json::array({filter("enabled", 1), filter("selling", 1)}), "name", {}},
        {"customerGroups", "Customer Group", {"name"}, Json::array({filter("is_group", 0)}), "name", {}},
        {"territories", "Territory", {"name"}, Json::array({filter("is_group", 0)}), "name", {}},
    };
    for (const auto& spec : first) {
        if (auto fatal = run_list(spec)) return *fatal;
    }

    // Naming series, from the Sales Invoice form definition.
    auto doctype = erp_request(client, HttpMethod::get, {"api", "method", "frappe.desk.form.load.getdoctype"},
                               {{"doctype", "Sales Invoice"}}, std::monostate{}, true);
    // This request does not go through run_list, so it applies the same fatal-or-recorded rule
    // itself.
    if (auto* e = std::get_if<ErpError>(&doctype)) {
        if (!record("namingSeries", *e)) return *e;
    } else {
        result["namingSeries"] = naming_series_entries(std::get<Json>(doctype));
    }

    if (!is_blank(company)) {
        // Company addresses; a site without a gstin field on Address refuses the first form.
        ListSpec addresses{"companyAddresses", "Address",
                           {"name", "address_title", "address_line1", "city", "state", "pincode", "gstin"},
                           Json::array({link_filter("link_doctype", "Company"), link_filter("link_name", company),
                                        filter("disabled", 0)}),
                           "address_title", {"address_line1", "city", "state", "pincode", "gstin"}};
        auto rows = list_documents(client, addresses.doctype, addresses.fields, addresses.filters, "name asc");
        // Only a validation error leads to the second attempt; other kinds go straight to the
        // handling below.
        if (auto* e = std::get_if<ErpError>(&rows); e != nullptr && e->kind == ErpErrorKind::validation) {
            // Removes gstin, which must therefore stay last in the field list. The detail fields
            // still name it, but it then reads as blank and is skipped.
            addresses.fields.pop_back();
            rows = list_documents(client, addresses.doctype, addresses.fields, addresses.filters, "name asc");
        }
        // Judges the last attempt made, so a refused first form leaves no recorded error when the
        // second succeeds.
        if (auto* e = std::get_if<ErpError>(&rows)) {
            if (!record(addresses.key, *e)) return *e;
        } else {
            result[addresses.key] = entries_from_rows(std::get<std::vector<Json>>(rows), addresses);
        }

        // Income accounts are picked by root_type and tax accounts by account_type, each limited
        // to enabled, non-group accounts of the company.
        const std::vector<ListSpec> company_lists = {
            {"incomeAccounts", "Account", {"name", "account_name", "account_type"},
             Json::array({filter("company", company), filter("root_type", "Income"), filter("is_group", 0),
                          filter("disabled", 0)}),
             "account_name", {"account_type"}},
            {"taxAccounts", "Account", {"name", "account_name", "account_type"},
             Json::array({filter("company", company), filter("account_type", "Tax"), filter("is_group", 0),
                          filter("disabled", 0)}),
             "account_name", {"account_type"}},
            {"taxTemplates", "Sales Taxes and Charges Template", {"name", "title", "is_default"},
             Json::array({filter("company", company), filter("disabled", 0)}), "title", {}},
            {"costCenters", "Cost Center", {"name", "cost_center_name"},
             Json::array({filter("company", company), filter("is_group", 0), filter("disabled", 0)}),
             "cost_center_name", {}},
        };
        for (const auto& spec : company_lists) {
            if (auto fatal = run_list(spec)) return *fatal;
        }
    }
    // Attached last, because the lists above may still add to the array until here.
    result["errors"] = std::move(errors);
    return result;
}

}  // namespace tovrin::erpnext
