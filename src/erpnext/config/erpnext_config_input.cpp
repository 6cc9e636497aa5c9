#include "erpnext/config/erpnext_config_input.hpp"

#include <fmt/format.h>

#include "erpnext/client/site_address.hpp"
#include "util/text.hpp"

namespace tovrin::erpnext {

ErpnextConfigInput parse_config_input(const Json& value) {
    RecordReader r(value, "ErpnextConfigInput");
    ErpnextConfigInput in;
    auto text = [&](const char* key, std::string& field) {
        if (auto v = r.opt_text(key)) field = *v;
    };
    auto flag = [&](const char* key, bool& field) {
        if (auto v = r.opt_boolean(key)) field = *v;
    };
    text("baseUrl", in.base_url);
    text("apiKey", in.api_key);
    text("apiSecret", in.api_secret);
    flag("clearSecret", in.clear_secret);
    text("extraCaPem", in.extra_ca_pem);
    text("company", in.company);
    text("companyAddress", in.company_address);
    text("namingMode", in.naming_mode);
    text("namingSeries", in.naming_series);
    text("incomeAccount", in.income_account);
    text("costCenter", in.cost_center);
    text("cgstAccount", in.cgst_account);
    text("sgstAccount", in.sgst_account);
    text("utgstAccount", in.utgst_account);
    text("igstAccount", in.igst_account);
    text("taxTemplateIntra", in.tax_template_intra);
    text("taxTemplateInter", in.tax_template_inter);
    text("paymentBankAccount", in.payment_bank_account);
    text("tdsAccount", in.tds_account);
    text("defaultItemCode", in.default_item_code);
    if (const Json* m = r.find("uomMap"); m != nullptr && !m->is_null()) {
        if (!m->is_object()) {
            throw JsonReadError(fmt::format("invalid type for `uomMap`: {}, expected a map", describe_json_value(*m)));
        }
        for (const auto& [k, v] : m->items()) {
            in.uom_map[k] = json_as_text(v, k);
        }
    }
    text("customerGroup", in.customer_group);
    text("territory", in.territory);
    text("sellingPriceList", in.selling_price_list);
    flag("submitOnPush", in.submit_on_push);
    flag("attachPdf", in.attach_pdf);
    flag("autoPushOnIssue", in.auto_push_on_issue);
    flag("createMissingCustomers", in.create_missing_customers);
    if (const Json* d = r.find("lastDetectResult"); d != nullptr && !d->is_null()) in.last_detect_result = *d;
    return in;
}

StoredErpnextConfig merge_config_input(db::Connection& conn, const ErpnextConfigInput& in,
                                       const SecretProtector& protector) {
    StoredErpnextConfig stored = load_erpnext_config(conn, protector);
    StoredErpnextConfig out;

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
    if (!secret.empty()) {
        out.api_secret = secret;
        out.api_secret_site = new_site;
    } else if (in.clear_secret) {
        out.api_secret.clear();
        out.api_secret_site.clear();
    } else {
        if (!stored.api_secret.empty() && !address.empty() && stored.api_secret_site != new_site) {
            throw AppError(kAddressChangedText);
        }
        out.api_secret = stored.api_secret;
        out.api_secret_site = stored.api_secret_site;
    }

    // Unit map: the form carries the whole map.
    out.uom_map = default_uom_map();
    for (const auto& [k, v] : in.uom_map) {
        std::string value = trim(v);
        if (value.empty()) continue;
        out.uom_map[trim(k)] = value;
    }

    // Test result.
    out.last_detect_result = in.last_detect_result ? to_json_text(*in.last_detect_result) : stored.last_detect_result;

    out.api_key = trim(in.api_key);
    out.extra_ca_pem = trim(in.extra_ca_pem);
    out.company = trim(in.company);
    out.company_address = trim(in.company_address);
    out.naming_mode = parse_naming_mode(trim(in.naming_mode));
    out.naming_series = trim(in.naming_series);
    out.income_account = trim(in.income_account);
    out.cost_center = trim(in.cost_center);
    out.cgst_account = trim(in.cgst_account);
    out.sgst_account = trim(in.sgst_account);
    out.utgst_account = trim(in.utgst_account);
    out.igst_account = trim(in.igst_account);
    out.tax_template_intra = trim(in.tax_template_intra);
    out.tax_template_inter = trim(in.tax_template_inter);
    out.payment_bank_account = trim(in.payment_bank_account);
    out.tds_account = trim(in.tds_account);
    out.default_item_code = trim(in.default_item_code);
    out.customer_group = trim(in.customer_group);
    out.territory = trim(in.territory);
    out.selling_price_list = trim(in.selling_price_list);
    out.submit_on_push = in.submit_on_push;
    out.attach_pdf = in.attach_pdf;
    out.auto_push_on_issue = in.auto_push_on_issue;
    out.create_missing_customers = in.create_missing_customers;
    return out;
}

Json config_view(const StoredErpnextConfig& c) {
    Json v = Json::object();
    v["baseUrl"] = c.base_url;
    v["apiKey"] = c.api_key;
    v["apiSecretSet"] = !c.api_secret.empty();
    v["extraCaPem"] = c.extra_ca_pem;
    v["company"] = c.company;
    v["companyAddress"] = c.company_address;
    v["namingMode"] = std::string(naming_mode_text(c.naming_mode));
    v["namingSeries"] = c.naming_series;
    v["incomeAccount"] = c.income_account;
    v["costCenter"] = c.cost_center;
    v["cgstAccount"] = c.cgst_account;
    v["sgstAccount"] = c.sgst_account;
    v["utgstAccount"] = c.utgst_account;
    v["igstAccount"] = c.igst_account;
    v["taxTemplateIntra"] = c.tax_template_intra;
    v["taxTemplateInter"] = c.tax_template_inter;
    v["paymentBankAccount"] = c.payment_bank_account;
    v["tdsAccount"] = c.tds_account;
    v["defaultItemCode"] = c.default_item_code;
    Json uom = Json::object();
    for (const auto& [k, val] : c.uom_map) uom[k] = val;
    v["uomMap"] = std::move(uom);
    v["customerGroup"] = c.customer_group;
    v["territory"] = c.territory;
    v["sellingPriceList"] = c.selling_price_list;
    v["submitOnPush"] = c.submit_on_push;
    v["attachPdf"] = c.attach_pdf;
    v["autoPushOnIssue"] = c.auto_push_on_issue;
    v["createMissingCustomers"] = c.create_missing_customers;
    std::optional<Json> detect = parse_json_loose(c.last_detect_result);
    v["lastDetectResult"] = (c.last_detect_result.empty() || !detect) ? Json(nullptr) : std::move(*detect);
    return v;
}

}  // namespace tovrin::erpnext
