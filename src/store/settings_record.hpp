#pragma once
// The settings record: the single row id 1 of app_settings, read and saved whole.
#include <cstdint>
#include <optional>
#include <string>

#include "db/sqlite.hpp"
#include "util/strict_json.hpp"

namespace tovrin {

struct Settings {
    std::string vendor_name, vendor_address, vendor_email, vendor_phone, vendor_pan, vendor_gstin, vendor_state_code;
    std::optional<std::string> logo_path, signature_path;
    std::optional<std::int64_t> default_bank_id;
    double default_tax_rate = 18;
    std::string default_tax_type;
    std::int64_t payment_terms_days = 30;
    std::string currency;
    bool onboarded = false;
    std::string theme, gst_registration, default_hsn_sac, signatory_name, signatory_designation;
    std::string render_prefs, last_export_dir;
    std::optional<std::string> logo_original_path, logo_knockout_path;
    std::string logo_meta;
    std::string logo_includes_name = "auto";
};

// "SELECT {the 26 columns} FROM app_settings WHERE id = 1"
extern const char* const kSettingsSelect;

// Reads row 1.
Settings load_settings(db::Connection& c);
// The JSON form: 26 keys in column order.
Json settings_to_json(const Settings& s);
// The argument reader of save_settings (strict; complaints name the key).
Settings settings_from_json(const Json& v);

}  // namespace tovrin
