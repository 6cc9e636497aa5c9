/*
 * Tests the connection to an ERPNext site and reports the user, the versions, the detected
 * features and a list of setup warnings as JSON. read_local_facts gathers what the check needs
 * from the database, so run_connection_test itself works only with the client, the settings and
 * those facts. A failed or guest login ends the test with an error; failures of the later requests
 * become warnings or leave a check out. The versions decide what follows: India Compliance opens
 * the address and GST requests and the last group of warnings, and the Frappe version decides
 * whether mirrored numbers can work.
 */
#include "erpnext/discovery/connection_test.hpp"

#include <fmt/format.h>

#include "store/series.hpp"
#include "erpnext/client/erp_request.hpp"
#include "erpnext/discovery/option_lists.hpp"
#include "erpnext/mapping/amount_text.hpp"
#include "util/text.hpp"

namespace tovrin::erpnext {

namespace {

// A missing member, a non-string value and a non-object all read as empty text, so callers need
// just one test for "not there".
std::string member_text(const Json& obj, const char* key) {
    if (!obj.is_object()) return {};
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) return {};
    return trim(it->get_ref<const std::string&>());
}

Json warning(const char* code, std::string message) {
    Json w = Json::object();
    w["code"] = code;
    w["message"] = std::move(message);
    return w;
}

// Expects digits only, which supports_v2_naming ensures by cutting out a run of digits and dots.
// The limit is tested after each digit, so the 64-bit value cannot overflow however long the text
// is: "4294967295" passes and "4294967296" gives nothing.
std::optional<std::uint32_t> parse_u32(std::string_view s) {
    if (s.empty()) return std::nullopt;
    std::uint64_t v = 0;
    for (char c : s) {
        v = v * 10 + static_cast<std::uint64_t>(c - '0');
        if (v > 0xFFFFFFFFull) return std::nullopt;
    }
    return static_cast<std::uint32_t>(v);
}

}  // namespace

LocalFacts read_local_facts(db::Connection& c) {
    LocalFacts f;
    std::string registration =
        c.query_row("SELECT gst_registration FROM app_settings WHERE id = 1", [](const db::Row& r) { return r.text(0); });
    // Any registration text other than "unregistered" counts as registered.
    f.supplier_registered = registration != "unregistered";
    auto st = c.prepare("SELECT number FROM invoices ORDER BY id");
    // Collects at most five refused numbers, lowest invoice id first, which is enough for the
    // warning to name examples. Rows without a number are passed over and do not count towards the
    // five.
    while (st.step() && f.refused_numbers.size() < 5) {
        auto number = st.row().opt_text(0);
        if (!number) continue;
        if (!is_gst_invoice_number(*number)) f.refused_numbers.push_back(*number);
    }
    try {
        // With several active series the one with the highest id counts; with none, next_number
        // stays empty and its check is left out.
        f.next_number = c.query_opt(
            "SELECT prefix, padding, next_number FROM invoice_series WHERE is_active = 1 ORDER BY id DESC LIMIT 1",
            [](const db::Row& r) { return format_invoice_number(r.text(0), r.i64(1), r.i64(2)); });
    } catch (const AppError&) {
        f.next_number.reset();  // no next-number check, the test goes on
    }
    return f;
}

// Accepts both shapes, a plain string such as "15.80.0" and an object with a "version" string.
// Blank text counts as absent, so a value that is returned is never empty and its presence alone
// can stand for an installed app.
std::optional<std::string> version_field(const Json& object, const std::string& key) {
    if (!object.is_object()) return std::nullopt;
    auto it = object.find(key);
    if (it == object.end()) return std::nullopt;
    std::string text;
    if (it->is_string()) {
        text = it->get<std::string>();
    } else if (it->is_object()) {
        auto v = it->find("version");
        if (v == it->end() || !v->is_string()) return std::nullopt;
        text = v->get<std::string>();
    } else {
        return std::nullopt;
    }
    text = trim(text);
    if (text.empty()) return std::nullopt;
    return text;
}

// Looks inside "message" when the answer has one, and otherwise reads the answer itself. An app
// that is not listed is left empty.
SiteVersions parse_versions(const Json& answer) {
    const Json* source = &answer;
    if (answer.is_object()) {
        if (auto it = answer.find("message"); it != answer.end()) source = &*it;
    }
    return {version_field(*source, "frappe"), version_field(*source, "erpnext"),
            version_field(*source, "india_compliance")};
}

// True from Frappe 15.73 on, and false when the version is unknown or unreadable. "v15.73.2" is
// cut to the run "15.73.2", giving major 15 and minor 73, so it passes. "15.9.0" fails because 9
// is below 73 as a number, and "16.0.0-dev" passes on its major version alone.
bool supports_v2_naming(const std::optional<std::string>& frappe_version) {
    if (!frappe_version) return false;
    std::string v = trim(*frappe_version);
    std::size_t i = 0;
    while (i < v.size() && (v[i] == 'v' || v[i] == 'V')) ++i;
    std::size_t j = i;
    while (j < v.size() && ((v[j] >= '0' && v[j] <= '9') || v[j] == '.')) ++j;
    std::string_view run = std::string_view(v).substr(i, j - i);
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // The bound includes run.size(), so text after a trailing dot is still looked at. "15." then
    // gives "15" and an empty piece, which is dropped, and fails below for want of a minor
    // version. The pieces point into v, which must stay unchanged while they are in use.
    while (start <= run.size()) {
        std::size_t dot = run.find('.', start);
        std::string_view p = run.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (!p.empty()) pieces.push_back(p);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (pieces.empty()) return false;
    auto major = parse_u32(pieces[0]);
    if (!major) return false;
    if (*major > 15) return true;
    if (*major < 15) return false;
    if (pieces.size() < 2) return false;
    auto minor = parse_u32(pieces[1]);
    return minor && *minor >= 73;
}

// A row without an account type is accepted as an output row; any type other than "Output" is
// refused. The company must match exactly, including case.
bool gst_account_row_matches(const Json& row, const std::string& company) {
    if (member_text(row, "company") != company) return false;
    std::string type = member_text(row, "account_type");
    return type == "Output" || type.empty();
}

std::variant<Json, ErpError> run_connection_test(const ErpClient& client, const StoredErpnextConfig& s,
                                                 const LocalFacts& facts) {
    // Credentials.
    auto logged = erp_request(client, HttpMethod::get, {"api", "method", "frappe.auth.get_logged_user"}, {},
                              std::monostate{}, true);
    if (auto* e = std::get_if<ErpError>(&logged)) return *e;
    std::string user = member_text(std::get<Json>(logged), "message");
    // A site can answer this request without an error and still have ignored the credentials, so
    // the name of the user has to be looked at too.
    if (user.empty() || iequals_ascii(user, "guest")) {
        return erp_error_new(ErpErrorKind::auth,
                             "The API key and secret were not accepted (the site treated the request as Guest).");
    }

    // Versions and features.
    auto versions_answer = erp_request(client, HttpMethod::get,
                                       {"api", "method", "frappe.utils.change_log.get_versions"}, {}, std::monostate{},
                                       true);
    // A failure here does not end the test. The flag keeps "could not be read" apart from "read,
    // and not installed", since versions is empty in both cases and the warnings differ.
    const bool versions_read = std::holds_alternative<Json>(versions_answer);
    SiteVersions versions;
    if (versions_read) versions = parse_versions(std::get<Json>(versions_answer));
    const bool india_compliance = versions.india_compliance.has_value();
    const bool v2_naming = supports_v2_naming(versions.frappe);

    // Company address listing.
    std::optional<std::size_t> address_count;
    if (india_compliance && !s.company.empty()) {
        // The two Dynamic Link conditions select addresses linked to this company, and the last
        // one leaves out disabled addresses.
        Json filters = Json::array({Json::array({"Dynamic Link", "link_doctype", "=", "Company"}),
                                    Json::array({"Dynamic Link", "link_name", "=", s.company}),
                                    Json::array({"disabled", "=", 0})});
        auto rows = list_documents(client, "Address", {"name"}, filters, "name asc");
        if (auto* r = std::get_if<std::vector<Json>>(&rows)) address_count = r->size();
    }

    // GST Settings.
    std::optional<std::string> gst_settings_error;
    std::vector<Json> gst_rows;
    // The GST accounts matter only to a registered supplier on a site with India Compliance, so
    // other setups are spared the request.
    if (india_compliance && facts.supplier_registered) {
        auto gst = erp_request(client, HttpMethod::get, {"api", "resource", "GST Settings", "GST Settings"}, {},
                               std::monostate{}, true);
        if (auto* e = std::get_if<ErpError>(&gst)) {
            // Kept for the warning further down, so that the warnings keep their order.
            gst_settings_error = erp_error_text(*e);
        } else {
            const Json& v = std::get<Json>(gst);
            if (v.is_object()) {
                auto data = v.find("data");
                if (data != v.end() && data->is_object()) {
                    auto accounts = data->find("gst_accounts");
                    if (accounts != data->end() && accounts->is_array()) {
                        // An answer without a gst_accounts list leaves the rows empty and is later
                        // reported as accounts not configured.
                        for (const auto& row : *accounts) gst_rows.push_back(row);
                    }
                }
            }
        }
    }

    // Warnings, in order.
    Json warnings = Json::array();
    if (!versions_read) {
        warnings.push_back(warning("versions_unknown",
                                   "The site's versions could not be read, so India Compliance and API v2 naming were "
                                   "not detected."));
    }
    if (s.company.empty()) warnings.push_back(warning("company_missing", "No company is selected."));
    if (s.income_account.empty()) {
        warnings.push_back(warning("income_account_missing",
                                   "No income account is set. Rows without an item code need one, and ERPNext has no "
                                   "fallback for them."));
    }
    if (s.naming_mode == NamingMode::series) {
        if (s.naming_series.empty()) {
            warnings.push_back(warning("naming_series_missing",
                                       "ERPNext series naming is selected but no naming series is chosen."));
        }
    } else if (versions_read && !v2_naming) {
        // Raised only when the versions were read; otherwise versions_unknown already says that
        // API v2 naming was not detected.
        warnings.push_back(warning("mirror_unsupported",
                                   "Mirroring the Tovrin number needs Frappe 15.73 or newer. Use the ERPNext series "
                                   "naming mode instead."));
    }
    if (facts.supplier_registered && (s.cgst_account.empty() || s.sgst_account.empty() || s.igst_account.empty())) {
        warnings.push_back(warning("tax_accounts_missing",
                                   "The supplier is GST-registered but the CGST, SGST and IGST accounts are not all "
                                   "set."));
    }
    // The remaining checks concern India Compliance, so they run only when it was found. If the
    // versions are unknown they are skipped without a further warning, and a supplier who is not
    // registered is not told that the app is absent.
    bool go_on = versions_read;
    if (go_on && !india_compliance) {
        if (facts.supplier_registered) {
            warnings.push_back(warning("ic_not_detected",
                                       "India Compliance is not installed on the site, so the GST fields (place of "
                                       "supply, HSN, GSTIN) will not be sent."));
        }
        go_on = false;
    }
    if (go_on) {
        if (facts.supplier_registered) {
            if (gst_settings_error) {
                warnings.push_back(warning(
                    "gst_settings_unreadable",
                    fmt::format("GST Settings could not be read ({}), so the GST accounts were not checked.",
                                *gst_settings_error)));
            } else {
                // Holds pointers into gst_rows, which must not grow or be reassigned while they
                // are in use.
                std::vector<const Json*> matching;
                for (const auto& row : gst_rows) {
                    if (gst_account_row_matches(row, s.company)) matching.push_back(&row);
                }
                if (matching.empty()) {
                    warnings.push_back(warning(
                        "gst_accounts_not_configured",
                        fmt::format("GST accounts are not configured for \"{}\" in GST Settings. India Compliance will "
                                    "file these invoices as Nil-Rated.",
                                    s.company)));
                } else {
                    const std::pair<const char*, const std::string*> taxes[] = {
                        {"CGST", &s.cgst_account}, {"SGST", &s.sgst_account}, {"IGST", &s.igst_account}};
                    // Runs parallel to taxes: index 0 is CGST, 1 is SGST and 2 is IGST in both. A
                    // tax added to one must be added to the other and to the loop bound.
                    const char* members[] = {"cgst_account", "sgst_account", "igst_account"};
                    for (std::size_t t = 0; t < 3; ++t) {
                        const std::string& configured = *taxes[t].second;
                        // An empty account was already reported by tax_accounts_missing, so it is
                        // not reported again as a mismatch.
                        if (configured.empty()) continue;
                        bool found = false;
                        for (const Json* row : matching) {
                            // One matching row is enough. With two output rows for the company, a
                            // CGST account named in only the second still counts as found.
                            if (member_text(*row, members[t]) == configured) found = true;
                        }
                        if (!found) {
                            warnings.push_back(warning(
                                "gst_account_mismatch",
                                fmt::format("The {} account \"{}\" is not the {} output account in GST Settings; GST "
                                            "returns would not pick the tax up.",
                                            taxes[t].first, configured, taxes[t].first)));
                        }
                    }
                }
            }
        }
        // Both cases share one code but are exclusive: either no address is selected, or one is
        // selected while the site lists none for the company. An unknown count gives no warning.
        if (s.company_address.empty()) {
            warnings.push_back(warning("company_address_missing",
                                       "India Compliance needs a company address on every invoice; none is selected."));
        } else if (address_count && *address_count == 0) {
            warnings.push_back(warning("company_address_missing", "No address is linked to the company on the site."));
        }
        if (s.naming_mode == NamingMode::series) {
            if (!s.naming_series.empty()) {
                std::size_t len = series_name_length(s.naming_series);
                // A length of 16 passes and 17 is the first to warn. The text takes its limit from
                // kGstInvoiceNumberMaxLength while this test uses a literal, so the two have to be
                // changed together.
                if (len >= 17) {
                    warnings.push_back(warning(
                        "naming_series_too_long",
                        fmt::format("The naming series \"{}\" produces numbers of about {} characters; India "
                                    "Compliance allows {}.",
                                    s.naming_series, len, kGstInvoiceNumberMaxLength)));
                }
            }
        } else {
            // When mirroring, Tovrin's own numbers go to the site, so they are checked here; in
            // series mode the site makes the numbers and the series is checked instead.
            if (!facts.refused_numbers.empty()) {
                std::string list;
                for (std::size_t i = 0; i < facts.refused_numbers.size(); ++i) {
                    if (i) list += ", ";
                    list += facts.refused_numbers[i];
                }
                warnings.push_back(warning(
                    "number_invalid",
                    fmt::format("India Compliance allows at most {} characters (letters, digits, - and /). These "
                                "numbers do not qualify: {}.",
                                kGstInvoiceNumberMaxLength, list)));
            }
            // Uses the same code as the warning above, so a result can hold number_invalid twice:
            // once for existing invoices and once for the next one.
            if (facts.next_number && !is_gst_invoice_number(*facts.next_number)) {
                warnings.push_back(warning(
                    "number_invalid",
                    fmt::format("The next invoice number {} is longer than {} characters or has characters India "
                                "Compliance refuses.",
                                *facts.next_number, kGstInvoiceNumberMaxLength)));
            }
        }
    }

    // An unknown version is written as null, so the three version keys are present in every
    // result.
    auto opt = [](const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); };
    Json result = Json::object();
    result["user"] = user;
    Json vj = Json::object();
    vj["frappe"] = opt(versions.frappe);
    vj["erpnext"] = opt(versions.erpnext);
    vj["indiaCompliance"] = opt(versions.india_compliance);
    result["versions"] = std::move(vj);
    Json features = Json::object();
    features["v2Naming"] = v2_naming;
    features["indiaCompliance"] = india_compliance;
    result["features"] = std::move(features);
    // Repeats the flag from features at the top level; both come from the same variable and must
    // stay equal.
    result["indiaCompliance"] = india_compliance;
    result["warnings"] = std::move(warnings);
    return result;
}

}  // namespace tovrin::erpnext
