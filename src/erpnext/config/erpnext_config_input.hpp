#pragma once
// The ERPNext settings form as the front end sends it, its merge over the stored row, and the
// settings as the front end gets them back (never with the secret).
#include <map>
#include <optional>
#include <string>

#include "erpnext/config/erpnext_config.hpp"
#include "util/strict_json.hpp"

namespace tovrin::erpnext {

struct ErpnextConfigInput {
    std::string base_url;
    std::string api_key;
    std::string api_secret;
    bool clear_secret = false;
    std::string extra_ca_pem;
    std::string company;
    std::string company_address;
    std::string naming_mode = "mirror";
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
    std::map<std::string, std::string> uom_map;
    std::string customer_group;
    std::string territory;
    std::string selling_price_list;
    bool submit_on_push = false;
    bool attach_pdf = true;
    bool auto_push_on_issue = false;
    bool create_missing_customers = true;
    std::optional<Json> last_detect_result;  // null counts as absent
};

inline constexpr const char* kAddressChangedText = "The server address changed: enter the API secret again.";

// Reads the form; a wrong JSON type throws JsonReadError naming the key.
ErpnextConfigInput parse_config_input(const Json& value);

// The form over the stored row (the caller holds the database lock). Throws AppError.
StoredErpnextConfig merge_config_input(db::Connection& c, const ErpnextConfigInput& input,
                                       const SecretProtector& protector);

// The settings as the front end sees them: 28 keys, `apiSecretSet` in place of the secret.
Json config_view(const StoredErpnextConfig& config);

}  // namespace tovrin::erpnext
