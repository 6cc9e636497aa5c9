#pragma once
// The ERPNext settings form as the front end sends it, its merge over the stored row, and the
// settings as the front end gets them back (never with the secret).
#include <map>
#include <optional>
#include <string>

#include "erpnext/config/erpnext_config.hpp"
#include "util/strict_json.hpp"

namespace tovrin::erpnext {

struct ErpnextConfigInput : ErpnextCommonSettings {
    std::string api_secret;
    bool clear_secret = false;
    std::string naming_mode = "mirror";
    std::map<std::string, std::string> uom_map;
    std::optional<Json> last_detect_result;  // null counts as absent
};

inline constexpr const char* kAddressChangedText = "The server address changed: enter the API secret again.";

// Reads the form; a wrong JSON type throws JsonReadError naming the key.
ErpnextConfigInput parse_config_input(const Json& value);

// The form over the stored row (the caller holds the database lock). Throws AppError.
StoredErpnextConfig merge_config_input(db::Connection& c, const ErpnextConfigInput& input,
                                       const SecretProtector& protector);

// The settings as the front end sees them: every setting, `apiSecretSet` in place of the secret.
Json config_view(const StoredErpnextConfig& config);

}  // namespace tovrin::erpnext
