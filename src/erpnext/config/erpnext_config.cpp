/*
 * Loads and stores the single ERPNext settings row, with one table of settings driving both the
 * SQL text and the mapping to fields. Loading selects the columns in table order, fills a
 * StoredErpnextConfig by position and then opens the API secret, which is kept in the row together
 * with the site it belongs to. Writing protects the secret first and then updates all the columns
 * in one statement. Plain text and boolean settings pass through member pointers; those marked
 * with an OwnSetting value have a case of their own in both directions.
 */
#include "erpnext/config/erpnext_config.hpp"

#include <type_traits>

#include <fmt/format.h>

#include "erpnext/client/site_address.hpp"
#include "util/strict_json.hpp"
#include "util/text.hpp"

namespace tovrin::erpnext {

namespace {

using Common = ErpnextCommonSettings;

// The order here fixes the column positions in select_config_sql, read_config_row and
// write_erpnext_config, which all walk this table. A new entry needs a column of that name in
// erpnext_config, and a new OwnSetting value needs a case in both switches.
constexpr ErpnextSetting kSettings[] = {
    {"baseUrl", "base_url", &Common::base_url},
    {"apiKey", "api_key", &Common::api_key},
    {"apiSecret", "api_secret", OwnSetting::api_secret},
    {"extraCaPem", "extra_ca_pem", &Common::extra_ca_pem},
    {"company", "company", &Common::company},
    {"companyAddress", "company_address", &Common::company_address},
    {"namingMode", "naming_mode", OwnSetting::naming_mode},
    {"namingSeries", "naming_series", &Common::naming_series},
    {"incomeAccount", "income_account", &Common::income_account},
    {"costCenter", "cost_center", &Common::cost_center},
    {"cgstAccount", "cgst_account", &Common::cgst_account},
    {"sgstAccount", "sgst_account", &Common::sgst_account},
    {"utgstAccount", "utgst_account", &Common::utgst_account},
    {"igstAccount", "igst_account", &Common::igst_account},
    {"taxTemplateIntra", "tax_template_intra", &Common::tax_template_intra},
    {"taxTemplateInter", "tax_template_inter", &Common::tax_template_inter},
    {"paymentBankAccount", "payment_bank_account", &Common::payment_bank_account},
    {"tdsAccount", "tds_account", &Common::tds_account},
    {"defaultItemCode", "default_item_code", &Common::default_item_code},
    {"uomMap", "uom_map", OwnSetting::uom_map},
    {"customerGroup", "customer_group", &Common::customer_group},
    {"territory", "territory", &Common::territory},
    {"sellingPriceList", "selling_price_list", &Common::selling_price_list},
    {"submitOnPush", "submit_on_push", &Common::submit_on_push},
    {"attachPdf", "attach_pdf", &Common::attach_pdf},
    {"autoPushOnIssue", "auto_push_on_issue", &Common::auto_push_on_issue},
    {"createMissingCustomers", "create_missing_customers", &Common::create_missing_customers},
    {"lastDetectResult", "last_detect_result", OwnSetting::last_detect_result},
};

std::string select_config_sql() {
    std::string sql = "SELECT ";
    for (const auto& setting : kSettings) {
        // Compares addresses to find the first entry, which works only because the loop variable
        // is a reference into the table.
        if (&setting != kSettings) sql += ", ";
        sql += setting.column;
    }
    return sql + " FROM erpnext_config WHERE id = 1";
}

// The stored unit map over the defaults; anything but a JSON object of texts gives the defaults.
UomMap effective_uom_map(const std::string& text) {
    UomMap map = default_uom_map();
    std::optional<Json> parsed = parse_json_loose(text);
    if (!parsed || !parsed->is_object()) return map;
    // All values are checked before any is applied, so a bad one cannot leave a half-merged map.
    // {"hour":"Hrs","day":3} gives the plain defaults.
    for (const auto& [k, v] : parsed->items()) {
        if (!v.is_string()) return default_uom_map();
    }
    for (const auto& [k, v] : parsed->items()) {
        const auto& value = v.get_ref<const std::string&>();
        // A blank value keeps the default: {"hour":"Hrs","day":""} changes hour and leaves day at
        // "Day". Keys unknown to the defaults are added.
        if (is_blank(value)) continue;
        map[k] = value;
    }
    return map;
}

}  // namespace

std::string_view naming_mode_text(NamingMode mode) { return mode == NamingMode::series ? "series" : "mirror"; }

// Strict, unlike read_config_row, which takes any stored text other than "series" as mirror so
// that loading does not fail on it.
NamingMode parse_naming_mode(std::string_view text) {
    if (text == "mirror") return NamingMode::mirror;
    if (text == "series") return NamingMode::series;
    fail("Unknown naming mode \"{}\"", text);
}

UomMap default_uom_map() {
    static const std::pair<const char*, const char*> pairs[] = {
        {"unit", "Nos"},     {"piece", "Nos"},    {"set", "Set"},           {"session", "Nos"},
        {"second", "Second"}, {"minute", "Minute"}, {"hour", "Hour"},       {"day", "Day"},
        {"week", "Week"},    {"month", "Month"},  {"km", "Kilometer"},      {"m", "Meter"},
        {"sqft", "Square Foot"}, {"sqm", "Square Meter"}, {"kg", "Kg"},     {"litre", "Litre"},
    };
    UomMap m;
    for (const auto& [k, v] : pairs) m.emplace(k, v);
    return m;
}

// Writes the form that effective_uom_map reads back. A default key left out of the map returns at
// the next load, because the defaults are laid underneath.
std::string uom_map_json_text(const UomMap& map) {
    SortedJson obj = SortedJson::object();
    for (const auto& [k, v] : map) obj[k] = v;
    return to_json_text(obj);
}

std::span<const ErpnextSetting> erpnext_settings() { return kSettings; }

namespace {

// Maps the row of select_config_sql(); `stored_secret` receives the api_secret column text.
StoredErpnextConfig read_config_row(const db::Row& row, std::string& stored_secret) {
    // The row must come from select_config_sql, since columns are matched by position and not by
    // name. The secret goes to stored_secret rather than into the config because it may still be
    // in protected form.
    StoredErpnextConfig c;
    int col = 0;
    for (const auto& setting : kSettings) {
        std::visit(
            [&](auto field) {
                // The branch must be chosen at compile time: an OwnSetting value is not a member
                // pointer, so c.*field would not compile for it.
                if constexpr (std::is_same_v<decltype(field), OwnSetting>) {
                    switch (field) {
                        case OwnSetting::api_secret: stored_secret = row.text(col); break;
                        case OwnSetting::naming_mode:
                            c.naming_mode = row.text(col) == "series" ? NamingMode::series : NamingMode::mirror;
                            break;
                        case OwnSetting::uom_map: c.uom_map = effective_uom_map(row.text(col)); break;
                        case OwnSetting::last_detect_result: c.last_detect_result = row.text(col); break;
                    }
                } else if constexpr (std::is_same_v<decltype(field), bool Common::*>) {
                    c.*field = row.i64(col) != 0;
                } else {
                    c.*field = row.text(col);
                }
            },
            setting.field);
        ++col;
    }
    return c;
}

}  // namespace

StoredErpnextConfig load_erpnext_config(db::Connection& conn, const SecretProtector& protector) {
    std::string stored_secret;
    StoredErpnextConfig c = conn.query_row(select_config_sql(), [&](const db::Row& r) { return read_config_row(r, stored_secret); });
    if (stored_secret.empty()) return c;
    if (is_protected_form(stored_secret)) {
        // If the secret cannot be opened, the config is returned without it and the stored text is
        // left alone.
        if (auto bound = protector.unprotect(stored_secret)) {
            c.api_secret = std::move(bound->secret);
            c.api_secret_site = std::move(bound->site);
        }
        return c;
    }
    // A secret in clear text (an older installation or backup): use it, and protect it now,
    // bound to the stored site. A failure is tried again at the next load.
    c.api_secret = stored_secret;
    c.api_secret_site = c.base_url.empty() ? std::string() : site_key(c.base_url);
    try {
        std::string protected_form = protector.protect({c.api_secret, c.api_secret_site});
        // Only the secret column changes here; updated_at keeps its value, as no setting was
        // edited.
        conn.execute("UPDATE erpnext_config SET api_secret = ?1 WHERE id = 1", protected_form);
    } catch (const AppError&) {
    }
    return c;
}

void write_erpnext_config(db::Connection& conn, const StoredErpnextConfig& c, const SecretProtector& protector) {
    // Protecting comes before any SQL, so a failure there leaves the row as it was. An empty
    // secret is stored as empty text, which load_erpnext_config reads as no secret.
    std::string stored_secret;
    if (!c.api_secret.empty()) stored_secret = protector.protect({c.api_secret, c.api_secret_site});
    std::string sql = "UPDATE erpnext_config SET ";
    int index = 0;
    // Parameters are numbered from 1 in table order, and the binding loop below must count the
    // same way. Each item ends in a comma because updated_at follows the last one.
    for (const auto& setting : kSettings) fmt::format_to(std::back_inserter(sql), "{} = ?{}, ", setting.column, ++index);
    sql += "updated_at = strftime('%Y-%m-%dT%H:%M:%SZ', 'now') WHERE id = 1";
    db::Statement st = conn.prepare(sql);
    index = 0;
    for (const auto& setting : kSettings) {
        ++index;
        std::visit(
            [&](auto field) {
                if constexpr (std::is_same_v<decltype(field), OwnSetting>) {
                    switch (field) {
                        case OwnSetting::api_secret: st.bind(index, stored_secret); break;
                        case OwnSetting::naming_mode: st.bind(index, naming_mode_text(c.naming_mode)); break;
                        case OwnSetting::uom_map: st.bind(index, uom_map_json_text(c.uom_map)); break;
                        case OwnSetting::last_detect_result: st.bind(index, c.last_detect_result); break;
                    }
                } else {
                    st.bind(index, c.*field);
                }
            },
            setting.field);
    }
    // An UPDATE yields no rows, so stepping until false simply runs it to its end. If there is no
    // row with id 1, nothing is written.
    while (st.step()) {
    }
}

}  // namespace tovrin::erpnext
