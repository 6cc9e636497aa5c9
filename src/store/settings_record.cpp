/*
 * Carries the application settings from their database row into the Settings struct, and between
 * that struct and JSON. load_settings fills the fields by column position, settings_to_json writes
 * them under camelCase keys, and settings_from_json reads the same keys back. The lists have to
 * stay in step: a new setting needs a column in the select, an index in the row reader and a key
 * in both JSON functions.
 */
#include "store/settings_record.hpp"

#include <cmath>

namespace tovrin {

// Add a new column at the end of the list. One inserted in the middle shifts the index of each
// column after it, and the reader below would then put values into the wrong fields.
const char* const kSettingsSelect =
    "SELECT vendor_name, vendor_address, vendor_email, vendor_phone, vendor_pan, vendor_gstin, vendor_state_code, "
    "logo_path, signature_path, default_bank_id, default_tax_rate, default_tax_type, payment_terms_days, currency, "
    "onboarded, theme, gst_registration, default_hsn_sac, signatory_name, signatory_designation, render_prefs, "
    "last_export_dir, logo_original_path, logo_knockout_path, logo_meta, logo_includes_name FROM app_settings WHERE id = 1";

Settings load_settings(db::Connection& c) {
    return c.query_row(kSettingsSelect, [](const db::Row& r) {
        Settings s;
        s.vendor_name = r.text(0);
        s.vendor_address = r.text(1);
        s.vendor_email = r.text(2);
        s.vendor_phone = r.text(3);
        s.vendor_pan = r.text(4);
        s.vendor_gstin = r.text(5);
        s.vendor_state_code = r.text(6);
        // The paths and the bank id are read as optionals, so that an absent value stays distinct
        // from an empty text and can go out as null in the JSON.
        s.logo_path = r.opt_text(7);
        s.signature_path = r.opt_text(8);
        s.default_bank_id = r.opt_i64(9);
        s.default_tax_rate = r.real(10);
        s.default_tax_type = r.text(11);
        s.payment_terms_days = r.i64(12);
        s.currency = r.text(13);
        s.onboarded = r.boolean(14);
        s.theme = r.text(15);
        s.gst_registration = r.text(16);
        s.default_hsn_sac = r.text(17);
        s.signatory_name = r.text(18);
        s.signatory_designation = r.text(19);
        s.render_prefs = r.text(20);
        s.last_export_dir = r.text(21);
        s.logo_original_path = r.opt_text(22);
        s.logo_knockout_path = r.opt_text(23);
        s.logo_meta = r.text(24);
        s.logo_includes_name = r.text(25);
        return s;
    });
}

namespace {
// An absent value becomes an explicit null instead of a dropped key, so the object has the same
// keys whatever the settings hold.
template <typename T>
Json opt(const std::optional<T>& v) {
    return v ? Json(*v) : Json(nullptr);
}
}  // namespace

Json settings_to_json(const Settings& s) {
    // The keys follow the order of the select, which lets the two lists be compared entry by
    // entry.
    Json j = Json::object();
    j["vendorName"] = s.vendor_name;
    j["vendorAddress"] = s.vendor_address;
    j["vendorEmail"] = s.vendor_email;
    j["vendorPhone"] = s.vendor_phone;
    j["vendorPan"] = s.vendor_pan;
    j["vendorGstin"] = s.vendor_gstin;
    j["vendorStateCode"] = s.vendor_state_code;
    j["logoPath"] = opt(s.logo_path);
    j["signaturePath"] = opt(s.signature_path);
    j["defaultBankId"] = opt(s.default_bank_id);
    // JSON has no notation for NaN or infinity, so a rate that is not finite is written as null.
    j["defaultTaxRate"] = std::isfinite(s.default_tax_rate) ? Json(s.default_tax_rate) : Json(nullptr);
    j["defaultTaxType"] = s.default_tax_type;
    j["paymentTermsDays"] = s.payment_terms_days;
    j["currency"] = s.currency;
    j["onboarded"] = s.onboarded;
    j["theme"] = s.theme;
    j["gstRegistration"] = s.gst_registration;
    j["defaultHsnSac"] = s.default_hsn_sac;
    j["signatoryName"] = s.signatory_name;
    j["signatoryDesignation"] = s.signatory_designation;
    j["renderPrefs"] = s.render_prefs;
    j["lastExportDir"] = s.last_export_dir;
    j["logoOriginalPath"] = opt(s.logo_original_path);
    j["logoKnockoutPath"] = opt(s.logo_knockout_path);
    j["logoMeta"] = s.logo_meta;
    j["logoIncludesName"] = s.logo_includes_name;
    return j;
}

// Each field is assigned from the JSON, so the initial values in the struct, such as 30 payment
// days, do not fill in for a key. A fallback exists only where text_or names one.
Settings settings_from_json(const Json& v) {
    RecordReader r(v, "Settings");
    Settings s;
    s.vendor_name = r.text("vendorName");
    s.vendor_address = r.text("vendorAddress");
    s.vendor_email = r.text("vendorEmail");
    s.vendor_phone = r.text("vendorPhone");
    s.vendor_pan = r.text("vendorPan");
    s.vendor_gstin = r.text("vendorGstin");
    s.vendor_state_code = r.text("vendorStateCode");
    s.logo_path = r.opt_text("logoPath");
    s.signature_path = r.opt_text("signaturePath");
    s.default_bank_id = r.opt_i64("defaultBankId");
    s.default_tax_rate = r.number("defaultTaxRate");
    s.default_tax_type = r.text("defaultTaxType");
    s.payment_terms_days = r.i64("paymentTermsDays");
    s.currency = r.text("currency");
    s.onboarded = r.boolean("onboarded");
    s.theme = r.text("theme");
    s.gst_registration = r.text("gstRegistration");
    s.default_hsn_sac = r.text("defaultHsnSac");
    s.signatory_name = r.text("signatoryName");
    s.signatory_designation = r.text("signatoryDesignation");
    // Unlike the plain text fields above, these are read with a fallback value.
    s.render_prefs = r.text_or("renderPrefs", "");
    s.last_export_dir = r.text_or("lastExportDir", "");
    s.logo_original_path = r.opt_text("logoOriginalPath");
    s.logo_knockout_path = r.opt_text("logoKnockoutPath");
    s.logo_meta = r.text_or("logoMeta", "");
    // The fallback repeats the initial value of the field in the struct, so the two have to change
    // together.
    s.logo_includes_name = r.text_or("logoIncludesName", "auto");
    return s;
}

}  // namespace tovrin
