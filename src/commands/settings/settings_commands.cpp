// get_settings and save_settings.
#include "commands/command_layer.hpp"
#include "store/settings_record.hpp"

namespace tovrin {

namespace {

Answer get_settings(CommandContext& ctx) {
    Settings s = ctx.state().db.with([](db::Connection& c) { return load_settings(c); });
    return settings_to_json(s);
}

// Replaces the whole editable record, logo paths included, so the caller must send back the values
// it wants to keep.
Answer save_settings(CommandContext& ctx) {
    Settings s = ctx.record("settings", settings_from_json);
    // Checked before the connection is taken, so a wrong value changes nothing. The comparison is
    // exact: "Auto" or an empty text is refused.
    if (s.logo_includes_name != "auto" && s.logo_includes_name != "yes" && s.logo_includes_name != "no") {
        throw AppError("Logo includes name must be auto, yes or no");
    }
    AppState& st = ctx.state();
    st.db.with([&](db::Connection& c) {
        // The values below follow the placeholders ?1 to ?25 by position, so a new column needs
        // its value at the same place in both lists. last_export_dir and auto_backup are columns
        // of this table too but are not named here, so saving settings leaves them as they are.
        c.execute(
            "UPDATE app_settings SET vendor_name = ?1, vendor_address = ?2, vendor_email = ?3, vendor_phone = ?4, "
            "vendor_pan = ?5, vendor_gstin = ?6, vendor_state_code = ?7, logo_path = ?8, signature_path = ?9, "
            "default_bank_id = ?10, default_tax_rate = ?11, default_tax_type = ?12, payment_terms_days = ?13, "
            "currency = ?14, onboarded = ?15, theme = ?16, gst_registration = ?17, default_hsn_sac = ?18, "
            "signatory_name = ?19, signatory_designation = ?20, render_prefs = ?21, logo_original_path = ?22, "
            "logo_knockout_path = ?23, logo_meta = ?24, logo_includes_name = ?25 WHERE id = 1",
            s.vendor_name, s.vendor_address, s.vendor_email, s.vendor_phone, s.vendor_pan, s.vendor_gstin,
            s.vendor_state_code, s.logo_path, s.signature_path, s.default_bank_id, s.default_tax_rate,
            s.default_tax_type, s.payment_terms_days, s.currency, s.onboarded, s.theme, s.gst_registration,
            s.default_hsn_sac, s.signatory_name, s.signatory_designation, s.render_prefs, s.logo_original_path,
            s.logo_knockout_path, s.logo_meta, s.logo_includes_name);
    });
    // The answer is built from the stored row and not from the input, so the caller sees what a
    // later get_settings would read.
    Settings stored = st.db.with([](db::Connection& c) { return load_settings(c); });
    return settings_to_json(stored);
}

}  // namespace

TOVRIN_COMMAND("get_settings", get_settings);
TOVRIN_COMMAND("save_settings", save_settings);

}  // namespace tovrin
