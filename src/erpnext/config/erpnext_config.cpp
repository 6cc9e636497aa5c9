#include "erpnext/config/erpnext_config.hpp"

#include "erpnext/client/site_address.hpp"
#include "util/strict_json.hpp"
#include "util/text.hpp"

namespace tovrin::erpnext {

namespace {

constexpr const char* kSelectConfig =
    "SELECT base_url, api_key, api_secret, extra_ca_pem, company, company_address, naming_mode, naming_series, "
    "income_account, cost_center, cgst_account, sgst_account, utgst_account, igst_account, tax_template_intra, "
    "tax_template_inter, payment_bank_account, tds_account, default_item_code, uom_map, customer_group, territory, "
    "selling_price_list, submit_on_push, attach_pdf, auto_push_on_issue, create_missing_customers, "
    "last_detect_result FROM erpnext_config WHERE id = 1";

// The stored unit map over the defaults; anything but a JSON object of texts gives the defaults.
UomMap effective_uom_map(const std::string& text) {
    UomMap map = default_uom_map();
    std::optional<Json> parsed = parse_json_loose(text);
    if (!parsed || !parsed->is_object()) return map;
    for (const auto& [k, v] : parsed->items()) {
        if (!v.is_string()) return default_uom_map();
    }
    for (const auto& [k, v] : parsed->items()) {
        const auto& value = v.get_ref<const std::string&>();
        if (is_blank(value)) continue;
        map[k] = value;
    }
    return map;
}

}  // namespace

std::string_view naming_mode_text(NamingMode mode) { return mode == NamingMode::series ? "series" : "mirror"; }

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

std::string uom_map_json_text(const UomMap& map) {
    SortedJson obj = SortedJson::object();
    for (const auto& [k, v] : map) obj[k] = v;
    return to_json_text(obj);
}

StoredErpnextConfig read_erpnext_config_row(const db::Row& row, std::string& stored_secret) {
    StoredErpnextConfig c;
    std::string naming = row.text(6);
    std::string uom = row.text(19);
    c.uom_map = effective_uom_map(uom);
    c.base_url = row.text(0);
    c.api_key = row.text(1);
    stored_secret = row.text(2);
    c.extra_ca_pem = row.text(3);
    c.company = row.text(4);
    c.company_address = row.text(5);
    c.naming_mode = naming == "series" ? NamingMode::series : NamingMode::mirror;
    c.naming_series = row.text(7);
    c.income_account = row.text(8);
    c.cost_center = row.text(9);
    c.cgst_account = row.text(10);
    c.sgst_account = row.text(11);
    c.utgst_account = row.text(12);
    c.igst_account = row.text(13);
    c.tax_template_intra = row.text(14);
    c.tax_template_inter = row.text(15);
    c.payment_bank_account = row.text(16);
    c.tds_account = row.text(17);
    c.default_item_code = row.text(18);
    c.customer_group = row.text(20);
    c.territory = row.text(21);
    c.selling_price_list = row.text(22);
    c.submit_on_push = row.i64(23) != 0;
    c.attach_pdf = row.i64(24) != 0;
    c.auto_push_on_issue = row.i64(25) != 0;
    c.create_missing_customers = row.i64(26) != 0;
    c.last_detect_result = row.text(27);
    return c;
}

StoredErpnextConfig load_erpnext_config(db::Connection& conn, const SecretProtector& protector) {
    std::string stored_secret;
    StoredErpnextConfig c = conn.query_row(kSelectConfig, [&](const db::Row& r) { return read_erpnext_config_row(r, stored_secret); });
    if (stored_secret.empty()) return c;
    if (is_protected_form(stored_secret)) {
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
        conn.execute("UPDATE erpnext_config SET api_secret = ?1 WHERE id = 1", protected_form);
    } catch (const AppError&) {
    }
    return c;
}

void write_erpnext_config(db::Connection& conn, const StoredErpnextConfig& c, const SecretProtector& protector) {
    std::string stored_secret;
    if (!c.api_secret.empty()) stored_secret = protector.protect({c.api_secret, c.api_secret_site});
    conn.execute(
        "UPDATE erpnext_config SET base_url = ?1, api_key = ?2, api_secret = ?3, extra_ca_pem = ?4, company = ?5, "
        "company_address = ?6, naming_mode = ?7, naming_series = ?8, income_account = ?9, cost_center = ?10, "
        "cgst_account = ?11, sgst_account = ?12, utgst_account = ?13, igst_account = ?14, tax_template_intra = ?15, "
        "tax_template_inter = ?16, payment_bank_account = ?17, tds_account = ?18, default_item_code = ?19, "
        "uom_map = ?20, customer_group = ?21, territory = ?22, selling_price_list = ?23, submit_on_push = ?24, "
        "attach_pdf = ?25, auto_push_on_issue = ?26, create_missing_customers = ?27, last_detect_result = ?28, "
        "updated_at = strftime('%Y-%m-%dT%H:%M:%SZ', 'now') WHERE id = 1",
        c.base_url, c.api_key, stored_secret, c.extra_ca_pem, c.company, c.company_address,
        std::string(naming_mode_text(c.naming_mode)), c.naming_series, c.income_account, c.cost_center,
        c.cgst_account, c.sgst_account, c.utgst_account, c.igst_account, c.tax_template_intra, c.tax_template_inter,
        c.payment_bank_account, c.tds_account, c.default_item_code, uom_map_json_text(c.uom_map), c.customer_group,
        c.territory, c.selling_price_list, c.submit_on_push, c.attach_pdf, c.auto_push_on_issue,
        c.create_missing_customers, c.last_detect_result);
}

}  // namespace tovrin::erpnext
