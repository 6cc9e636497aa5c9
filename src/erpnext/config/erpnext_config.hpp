#pragma once
// The ERPNext settings row: its record, the naming mode, the unit-of-measure map with its
// sixteen defaults, loading (with the protected API secret) and writing.
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "erpnext/config/secret_protector.hpp"
#include "db/sqlite.hpp"

namespace tovrin::erpnext {

enum class NamingMode { mirror, series };
std::string_view naming_mode_text(NamingMode mode);
// Exactly "mirror" or "series"; else AppError "Unknown naming mode \"{}\"".
NamingMode parse_naming_mode(std::string_view text);

using UomMap = std::map<std::string, std::string>;  // keys in byte order
UomMap default_uom_map();

// The settings that the stored row and the form hold alike (the form's texts are trimmed on save).
struct ErpnextCommonSettings {
    std::string base_url;
    std::string api_key;
    std::string extra_ca_pem;
    std::string company;
    std::string company_address;
    std::string naming_series;
    std::string income_account;
    std::string cost_center;
    std::string cgst_account;
    std::string sgst_account;
    std::string utgst_account;
    std::string igst_account;
    std::string tax_template_intra;
    std::string tax_template_inter;
    std::string payment_bank_account;
    std::string tds_account;
    std::string default_item_code;
    std::string customer_group;
    std::string territory;
    std::string selling_price_list;
    bool submit_on_push = false;
    bool attach_pdf = true;
    bool auto_push_on_issue = false;
    bool create_missing_customers = true;
};

// The settings each record holds in its own way (the secret is protected in the row and never
// answered; the naming mode and unit map are checked; the test result is JSON).
enum class OwnSetting { api_secret, naming_mode, uom_map, last_detect_result };

// One setting: its key in the form and the answer, its column, and where it is held.
struct ErpnextSetting {
    std::string_view key;
    std::string_view column;
    std::variant<std::string ErpnextCommonSettings::*, bool ErpnextCommonSettings::*, OwnSetting> field;
};

// Every setting of the row, in the order of the settings answer.
std::span<const ErpnextSetting> erpnext_settings();

struct StoredErpnextConfig : ErpnextCommonSettings {
    std::string api_secret;  // the plain secret, in memory only
    NamingMode naming_mode = NamingMode::mirror;
    UomMap uom_map = default_uom_map();
    std::string last_detect_result;
    // The site key the secret was entered for; a secret is only ever sent to that site.
    std::string api_secret_site;
};

// Reads row 1 (the caller holds the database lock). A secret found in clear text is used and
// rewritten in protected form at once; a protected value this installation cannot read loads
// as no secret and stays in the column unchanged.
StoredErpnextConfig load_erpnext_config(db::Connection& c, const SecretProtector& protector);

// Writes every setting column of row 1 and updated_at; protects the secret first (a failure
// to protect stores nothing).
void write_erpnext_config(db::Connection& c, const StoredErpnextConfig& config, const SecretProtector& protector);

// The compact JSON text of a unit map (keys in byte order).
std::string uom_map_json_text(const UomMap& map);

}  // namespace tovrin::erpnext
