/*
 * Turns the settings form from JSON into a typed input, lays that input over the stored row, and
 * renders a row back as JSON. All three steps walk erpnext_settings(), where the variant in each
 * entry decides between text, switch and specially held settings, so a plain setting added to that
 * table is read, trimmed and shown with no change here. The merge builds its result in memory and
 * does not store it; the caller has to write what it returns.
 */
#include "erpnext/config/erpnext_config_input.hpp"

#include <type_traits>

#include <fmt/format.h>

#include "erpnext/client/site_address.hpp"
#include "util/text.hpp"

namespace tovrin::erpnext {

namespace {
using Common = ErpnextCommonSettings;
// Tells specially held settings from member pointers at compile time. The visitors take the
// alternative by value, so decltype(field) is the bare type; with a reference parameter this
// comparison would fail.
template <class Field>
constexpr bool is_own = std::is_same_v<Field, OwnSetting>;
}  // namespace

ErpnextConfigInput parse_config_input(const Json& value) {
    RecordReader r(value, "ErpnextConfigInput");
    // A key missing from the form keeps the default of the struct, so attach_pdf stays true unless
    // the form says otherwise.
    ErpnextConfigInput in;
    for (const auto& setting : erpnext_settings()) {
        const std::string_view key = setting.key;
        std::visit(
            [&](auto field) {
                if constexpr (is_own<decltype(field)>) {
                    switch (field) {
                        case OwnSetting::api_secret:
                            if (auto v = r.opt_text(key)) in.api_secret = *v;
                            // clearSecret has no case of its own; it is read together with the
                            // secret it acts on.
                            if (auto v = r.opt_boolean("clearSecret")) in.clear_secret = *v;
                            break;
                        case OwnSetting::naming_mode:
                            if (auto v = r.opt_text(key)) in.naming_mode = *v;
                            break;
                        case OwnSetting::uom_map:
                            if (const Json* m = r.find(key); m != nullptr && !m->is_null()) {
                                if (!m->is_object()) {
                                    throw JsonReadError(fmt::format("invalid type for `{}`: {}, expected a map", key,
                                                                    describe_json_value(*m)));
                                }
                                // Keys are taken over as sent; trimming and the dropping of blank
                                // values wait for merge_config_input.
                                for (const auto& [k, v] : m->items()) in.uom_map[k] = json_as_text(v, k);
                            }
                            break;
                        case OwnSetting::last_detect_result:
                            if (const Json* d = r.find(key); d != nullptr && !d->is_null()) in.last_detect_result = *d;
                            break;
                    }
                } else if constexpr (std::is_same_v<decltype(field), bool Common::*>) {
                    if (auto v = r.opt_boolean(key)) in.*field = *v;
                } else {
                    if (auto v = r.opt_text(key)) in.*field = *v;
                }
            },
            setting.field);
    }
    return in;
}

StoredErpnextConfig merge_config_input(db::Connection& conn, const ErpnextConfigInput& in,
                                       const SecretProtector& protector) {
    StoredErpnextConfig stored = load_erpnext_config(conn, protector);
    StoredErpnextConfig out;
    // Copies just the shared base part. The secret, naming mode, unit map and test result are
    // settled below, each by its own rule.
    static_cast<Common&>(out) = in;
    for (const auto& setting : erpnext_settings()) {
        // get_if yields a pointer to the member pointer, hence the double star. Switches give null
        // here and keep the copied value.
        if (auto* text = std::get_if<std::string Common::*>(&setting.field)) out.**text = trim(in.**text);
    }

    // Address.
    std::string address = trim(in.base_url);
    if (!address.empty()) {
        auto n = normalize_base_url(address);
        if (auto* e = std::get_if<ErpError>(&n)) throw AppError(erp_error_text(*e));
        address = std::get<std::string>(n);
    }
    out.base_url = address;
    std::string new_site = address.empty() ? std::string() : site_key(address);

    // Secret. A stored secret is only ever used for the site it was entered for: any other
    // site key asks for it again. Blanking the address keeps it, still bound to its site.
    std::string secret = trim(in.api_secret);
    // A newly typed secret wins even when clear_secret is set, and is bound to the address of the
    // same form.
    if (!secret.empty()) {
        out.api_secret = secret;
        out.api_secret_site = new_site;
    } else if (in.clear_secret) {
        out.api_secret.clear();
        out.api_secret_site.clear();
    } else {
        // Without a stored secret there is nothing to carry to another site, so the address may
        // then change freely.
        if (!stored.api_secret.empty() && !address.empty() && stored.api_secret_site != new_site) {
            throw AppError(kAddressChangedText);
        }
        out.api_secret = stored.api_secret;
        out.api_secret_site = stored.api_secret_site;
    }

    // Unit map: the form carries the whole map.
    out.uom_map = default_uom_map();
    // A filled value overrides or extends the defaults. A blank one is skipped, so blanking a
    // default unit brings its default back, while blanking an added unit drops it. Keys that trim
    // alike collide and the later in byte order wins: "Nos" beats " Nos".
    for (const auto& [k, v] : in.uom_map) {
        std::string value = trim(v);
        if (value.empty()) continue;
        out.uom_map[trim(k)] = value;
    }

    // Test result.
    out.last_detect_result = in.last_detect_result ? to_json_text(*in.last_detect_result) : stored.last_detect_result;

    out.naming_mode = parse_naming_mode(trim(in.naming_mode));
    return out;
}

Json config_view(const StoredErpnextConfig& c) {
    Json v = Json::object();
    for (const auto& setting : erpnext_settings()) {
        const std::string key(setting.key);
        std::visit(
            [&](auto field) {
                if constexpr (is_own<decltype(field)>) {
                    switch (field) {
                        // A protected value that could not be read loads as an empty secret, so it
                        // shows as not set.
                        case OwnSetting::api_secret: v["apiSecretSet"] = !c.api_secret.empty(); break;
                        case OwnSetting::naming_mode: v[key] = std::string(naming_mode_text(c.naming_mode)); break;
                        case OwnSetting::uom_map: {
                            Json uom = Json::object();
                            for (const auto& [k, val] : c.uom_map) uom[k] = val;
                            v[key] = std::move(uom);
                            break;
                        }
                        case OwnSetting::last_detect_result: {
                            std::optional<Json> detect = parse_json_loose(c.last_detect_result);
                            // Empty or unparseable text becomes null, so a bad stored test result
                            // does not keep the other settings from being shown.
                            v[key] = (c.last_detect_result.empty() || !detect) ? Json(nullptr) : std::move(*detect);
                            break;
                        }
                    }
                } else {
                    v[key] = c.*field;
                }
            },
            setting.field);
    }
    return v;
}

}  // namespace tovrin::erpnext
