#include <gtest/gtest.h>

#include "erpnext/erpnext_app.hpp"
#include "erpnext/fake_site.hpp"
#include "erpnext/client/erp_client.hpp"
#include "erpnext/discovery/connection_test.hpp"
#include "erpnext/discovery/option_lists.hpp"

using namespace tovrin;
using namespace tovrin::erpnext;
using tovrin::test::ErpnextApp;
using tovrin::test::FakeErpnextSite;

namespace {

const std::string kKey = "disc-key-1";
const std::string kSecret = "disc-secret-1";

struct NoSleep {
    NoSleep() {
        ClientTuning t;
        t.sleeper = [](std::chrono::milliseconds) {};
        t.read_timeout = std::chrono::milliseconds(3000);
        set_client_tuning_for_tests(t);
    }
    ~NoSleep() { set_client_tuning_for_tests(std::nullopt); }
};

class DiscoveryTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shared_site = new FakeErpnextSite(); }
    static void TearDownTestSuite() {
        delete shared_site;
        shared_site = nullptr;
    }
    static inline FakeErpnextSite* shared_site = nullptr;

    NoSleep no_sleep;
    FakeErpnextSite& site = *shared_site;
    ErpnextApp app;

    void SetUp() override {
        site.control("POST", "/reset");
        site.settings({{"token", kKey + ":" + kSecret}});
    }
    Json form(Json extra = Json::object()) {
        Json f = {{"baseUrl", site.base_url()}, {"apiKey", kKey}, {"apiSecret", kSecret}};
        for (auto& [k, v] : extra.items()) f[k] = v;
        return Json{{"config", f}};
    }
    std::vector<std::string> paths() {
        std::vector<std::string> out;
        for (const auto& e : site.log()) out.push_back(e["path"].get<std::string>());
        return out;
    }
};

std::vector<std::string> codes(const Json& result) {
    std::vector<std::string> out;
    for (const auto& w : result["warnings"]) out.push_back(w["code"].get<std::string>());
    return out;
}

}  // namespace

TEST_F(DiscoveryTest, OptionListsWithOneListRefused) {
    site.docs("Company", Json::array({{{"name", "Acme"}, {"company_name", "Acme Pvt Ltd"}, {"abbr", "AC"}, {"default_currency", "INR"}},
                                      {{"name", "Beta"}, {"company_name", ""}, {"abbr", ""}, {"default_currency", "INR"}},
                                      {{"name", 7}, {"company_name", "Numeric"}}}));
    site.docs("UOM", Json::array({{{"name", "Nos"}, {"enabled", 1}}, {{"name", "Old"}, {"enabled", 0}}}));
    site.docs("Address", Json::array({{{"name", "Acme-Billing"}, {"address_title", "Acme"}, {"city", "Pune"}, {"pincode", "411001"},
                                       {"gstin", "27AAAAA0000A1Z5"}, {"disabled", 0},
                                       {"links", Json::array({{{"link_doctype", "Company"}, {"link_name", "Acme"}}})}},
                                      {{"name", "Other"}, {"disabled", 0},
                                       {"links", Json::array({{{"link_doctype", "Company"}, {"link_name", "Beta"}}})}}}));
    site.docs("Account", Json::array({{{"name", "Sales - AC"}, {"account_name", "Sales"}, {"account_type", ""}, {"company", "Acme"},
                                       {"root_type", "Income"}, {"is_group", 0}, {"disabled", 0}},
                                      {{"name", "Output CGST - AC"}, {"account_name", "Output CGST"}, {"account_type", "Tax"},
                                       {"company", "Acme"}, {"root_type", "Liability"}, {"is_group", 0}, {"disabled", 0}}}));
    // This site's Address has no gstin field, and the user may not read price lists.
    site.settings({{"doctype_fields", {{"Address", {"name", "address_title", "address_line1", "city", "state", "pincode"}}}},
                   {"naming_series_options", "SINV-.YY.-\r\n\r\n  ACC-SINV-.YYYY.-  \nSINV-.#####\nSINV-.#####"}});
    site.rule({{"path", "/api/resource/Price List"}, {"times", -1}, {"status", 403},
               {"json", {{"exc_type", "PermissionError"}, {"_error_message", "No permission for Price List"}}}});

    Json r = app.call("erpnext_load_options", form({{"company", " Acme "}}));
    ASSERT_FALSE(r.contains("error")) << r.dump();
    std::vector<std::string> keys;
    for (auto& [k, v] : r.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"companies", "companyAddresses", "incomeAccounts", "taxAccounts", "taxTemplates",
                                              "namingSeries", "itemGroups", "uoms", "costCenters", "priceLists",
                                              "customerGroups", "territories", "errors"}));
    EXPECT_EQ(r["companies"], Json::parse(R"([{"name":"Acme","label":"Acme Pvt Ltd","detail":"AC · INR"},
                                               {"name":"Beta","label":"Beta","detail":"INR"}])"));
    EXPECT_EQ(r["uoms"], Json::parse(R"([{"name":"Nos","label":"Nos","detail":""}])"));
    EXPECT_EQ(r["companyAddresses"], Json::parse(R"([{"name":"Acme-Billing","label":"Acme","detail":"Pune · 411001"}])"));
    EXPECT_EQ(r["incomeAccounts"], Json::parse(R"([{"name":"Sales - AC","label":"Sales","detail":""}])"));
    EXPECT_EQ(r["taxAccounts"], Json::parse(R"([{"name":"Output CGST - AC","label":"Output CGST","detail":"Tax"}])"));
    EXPECT_EQ(r["namingSeries"], Json::parse(R"([{"name":"SINV-.YY.-","label":"SINV-.YY.-","detail":"e.g. 13 digits"},
        {"name":"ACC-SINV-.YYYY.-","label":"ACC-SINV-.YYYY.-","detail":"e.g. 19 digits"},
        {"name":"SINV-.#####","label":"SINV-.#####","detail":"e.g. 10 digits"},
        {"name":"SINV-.#####","label":"SINV-.#####","detail":"e.g. 10 digits"}])"));
    EXPECT_EQ(r["priceLists"], Json::array());
    EXPECT_EQ(r["errors"], Json::parse(R"([{"list":"priceLists","message":"Permission denied (HTTP 403): No permission for Price List"}])"));

    std::vector<std::string> p = paths();
    EXPECT_EQ(p, (std::vector<std::string>{"/api/resource/Company", "/api/resource/Item Group", "/api/resource/UOM",
                                           "/api/resource/Price List", "/api/resource/Customer Group", "/api/resource/Territory",
                                           "/api/method/frappe.desk.form.load.getdoctype", "/api/resource/Address",
                                           "/api/resource/Address", "/api/resource/Account", "/api/resource/Account",
                                           "/api/resource/Sales Taxes and Charges Template", "/api/resource/Cost Center"}));
}

TEST_F(DiscoveryTest, BlankCompanySendsSevenRequests) {
    Json r = app.call("erpnext_load_options", form({{"company", "   "}}));
    ASSERT_FALSE(r.contains("error")) << r.dump();
    EXPECT_EQ(paths().size(), 7u);
    EXPECT_EQ(r["errors"], Json::array());
    EXPECT_EQ(r["costCenters"], Json::array());
}

TEST_F(DiscoveryTest, WrongSecretEndsTheOptionsAtOnce) {
    Json r = app.call("erpnext_load_options", form({{"apiSecret", "wrong-secret"}, {"company", "Acme"}}));
    EXPECT_EQ(r["error"], "Authentication failed (HTTP 401): Invalid API key or secret");
    EXPECT_EQ(paths().size(), 1u);
    EXPECT_EQ(app.error_of("erpnext_load_options", Json{{"config", {{"baseUrl", ""}}}}), "The ERPNext address is empty.");
    EXPECT_EQ(app.error_of("erpnext_load_options", Json{{"config", {{"baseUrl", "erp.example"}}}}),
              "Enter the API key and API secret.");
}

TEST_F(DiscoveryTest, ConnectionTestWarningsInOrder) {
    app.exec("UPDATE app_settings SET gst_registration = 'regular' WHERE id = 1");
    for (int i = 1; i <= 7; ++i) {
        app.exec("INSERT INTO invoices (number, invoice_date, created_at, updated_at) VALUES ('INVOICE-NUMBER-LONG-" +
                 std::to_string(i) + "', '2026-01-01', 'x', 'x')");
    }
    app.exec("INSERT INTO invoices (number, invoice_date, created_at, updated_at) VALUES ('OK/1', '2026-01-01', 'x', 'x')");
    app.exec("INSERT INTO invoice_series (prefix, padding, next_number, is_active, created_at) VALUES ('INV_', 3, 8, 1, 'x')");
    site.settings({{"versions", {{"frappe", {{"version", "v15.72.9"}}}, {"erpnext", " 15.60.1 "}, {"india_compliance", "15.9.0"}}}});
    site.docs("GST Settings", Json::array({{{"name", "GST Settings"},
                                           {"gst_accounts", Json::array({{{"company", "Other"}, {"cgst_account", "X"}},
                                                                          {{"company", "Acme"}, {"account_type", ""},
                                                                           {"cgst_account", "CGST Other"}, {"sgst_account", "SGST - AC"}}})}}}));

    Json r = app.call("erpnext_test_connection",
                      form({{"company", "Acme"}, {"companyAddress", "Acme-Billing"}, {"cgstAccount", "CGST - AC"},
                            {"sgstAccount", "SGST - AC"}}));
    ASSERT_FALSE(r.contains("error")) << r.dump();
    EXPECT_EQ(r["user"], "tester@example.com");
    EXPECT_EQ(r["versions"], Json::parse(R"({"frappe":"v15.72.9","erpnext":"15.60.1","indiaCompliance":"15.9.0"})"));
    EXPECT_EQ(r["features"], Json::parse(R"({"v2Naming":false,"indiaCompliance":true})"));
    EXPECT_EQ(r["indiaCompliance"], true);
    EXPECT_EQ(codes(r), (std::vector<std::string>{"income_account_missing", "mirror_unsupported", "tax_accounts_missing",
                                                  "gst_account_mismatch", "company_address_missing", "number_invalid",
                                                  "number_invalid"}));
    EXPECT_EQ(r["warnings"][3]["message"],
              "The CGST account \"CGST - AC\" is not the CGST output account in GST Settings; GST returns would not pick the "
              "tax up.");
    EXPECT_EQ(r["warnings"][4]["message"], "No address is linked to the company on the site.");
    EXPECT_EQ(r["warnings"][5]["message"],
              "India Compliance allows at most 16 characters (letters, digits, - and /). These numbers do not qualify: "
              "INVOICE-NUMBER-LONG-1, INVOICE-NUMBER-LONG-2, INVOICE-NUMBER-LONG-3, INVOICE-NUMBER-LONG-4, "
              "INVOICE-NUMBER-LONG-5.");
    EXPECT_EQ(r["warnings"][6]["message"],
              "The next invoice number INV_008 is longer than 16 characters or has characters India Compliance refuses.");
    EXPECT_EQ(paths(), (std::vector<std::string>{"/api/method/frappe.auth.get_logged_user",
                                                 "/api/method/frappe.utils.change_log.get_versions", "/api/resource/Address",
                                                 "/api/resource/GST Settings/GST Settings"}));
    // Nothing was stored.
    EXPECT_EQ(app.call("erpnext_get_config")["baseUrl"], "");
}

TEST_F(DiscoveryTest, ConnectionTestSeriesModeAndUnreadableGstSettings) {
    app.exec("UPDATE app_settings SET gst_registration = 'regular' WHERE id = 1");
    site.settings({{"versions", {{"frappe", "16.0.0-dev"}, {"india_compliance", {{"version", "16.1"}}}}}});
    site.rule({{"path", "/api/resource/GST Settings/GST Settings"}, {"times", -1}, {"status", 403},
               {"json", {{"_error_message", "Not permitted"}}}});
    Json r = app.call("erpnext_test_connection",
                      form({{"namingMode", "series"}, {"namingSeries", "SINV-.FY.-.#####"}, {"incomeAccount", "Sales"},
                            {"cgstAccount", "C"}, {"sgstAccount", "S"}, {"igstAccount", "I"}}));
    ASSERT_FALSE(r.contains("error")) << r.dump();
    EXPECT_EQ(codes(r), (std::vector<std::string>{"company_missing", "gst_settings_unreadable", "company_address_missing",
                                                  "naming_series_too_long"}));
    EXPECT_EQ(r["warnings"][1]["message"],
              "GST Settings could not be read (Permission denied (HTTP 403): Not permitted), so the GST accounts were not "
              "checked.");
    EXPECT_EQ(r["warnings"][2]["message"], "India Compliance needs a company address on every invoice; none is selected.");
    EXPECT_EQ(r["warnings"][3]["message"],
              "The naming series \"SINV-.FY.-.#####\" produces numbers of about 18 characters; India Compliance allows 16.");
}

TEST_F(DiscoveryTest, ConnectionTestWithoutVersions) {
    site.rule({{"path", "/api/method/frappe.utils.change_log.get_versions"}, {"times", -1}, {"status", 500}, {"body", ""}});
    Json r = app.call("erpnext_test_connection", form({{"company", "Acme"}, {"incomeAccount", "Sales"}}));
    ASSERT_FALSE(r.contains("error")) << r.dump();
    EXPECT_EQ(r["versions"], Json::parse(R"({"frappe":null,"erpnext":null,"indiaCompliance":null})"));
    EXPECT_EQ(r["features"], Json::parse(R"({"v2Naming":false,"indiaCompliance":false})"));
    EXPECT_EQ(codes(r), (std::vector<std::string>{"versions_unknown"}));
    EXPECT_EQ(paths().size(), 5u);  // logged user, versions and its three retries
}

TEST_F(DiscoveryTest, GuestAndUnreachableSites) {
    site.settings({{"user", "GUEST"}});
    EXPECT_EQ(app.error_of("erpnext_test_connection", form()),
              "Authentication failed: The API key and secret were not accepted (the site treated the request as Guest).");
    EXPECT_EQ(paths().size(), 1u);

    int port;
    {
        FakeErpnextSite gone;
        port = gone.port();
    }
    Json f = {{"config", {{"baseUrl", "http://127.0.0.1:" + std::to_string(port)}, {"apiKey", kKey}, {"apiSecret", kSecret}}}};
    std::string text = app.error_of("erpnext_test_connection", f);
    EXPECT_EQ(text.rfind("Could not connect to the ERPNext server (", 0), 0u) << text;
    EXPECT_EQ(text.find(kSecret), std::string::npos);
}

TEST(ConnectionTestParts, VersionsAndNamingSupport) {
    EXPECT_TRUE(supports_v2_naming("15.73.0"));
    EXPECT_TRUE(supports_v2_naming(" v15.80.1"));
    EXPECT_TRUE(supports_v2_naming("Vv16"));
    EXPECT_TRUE(supports_v2_naming("16.0.0-dev"));
    EXPECT_FALSE(supports_v2_naming("15"));
    EXPECT_FALSE(supports_v2_naming("15.72.9"));
    EXPECT_FALSE(supports_v2_naming("15.x"));
    EXPECT_FALSE(supports_v2_naming(""));
    EXPECT_FALSE(supports_v2_naming("version 15"));
    EXPECT_FALSE(supports_v2_naming(std::nullopt));
    EXPECT_FALSE(supports_v2_naming("99999999999.1"));
    EXPECT_TRUE(supports_v2_naming("..16"));

    SiteVersions v = parse_versions(Json::parse(R"({"frappe":{"version":" 15.73.0 "},"erpnext":"","india_compliance":3})"));
    EXPECT_EQ(v.frappe, "15.73.0");
    EXPECT_FALSE(v.erpnext.has_value());
    EXPECT_FALSE(v.india_compliance.has_value());
    SiteVersions top = parse_versions(Json::parse(R"({"frappe":"15.1"})"));
    EXPECT_EQ(top.frappe, "15.1");

    EXPECT_TRUE(gst_account_row_matches(Json::parse(R"({"company":" Acme ","account_type":"Output"})"), "Acme"));
    EXPECT_TRUE(gst_account_row_matches(Json::parse(R"({"company":"Acme"})"), "Acme"));
    EXPECT_FALSE(gst_account_row_matches(Json::parse(R"({"company":"Acme","account_type":"Input"})"), "Acme"));
    EXPECT_FALSE(gst_account_row_matches(Json::parse(R"({"company":5})"), "Acme"));

    EXPECT_EQ(series_name_length("INV-.YYYY.-.####"), 13u);
    EXPECT_EQ(series_name_length("SINV-.FY.-.#####"), 18u);
    EXPECT_EQ(series_name_length("ACC-SINV-.YYYY.-"), 19u);
    EXPECT_EQ(series_name_length("SINV-.#####"), 10u);
    EXPECT_EQ(naming_series_entries(Json::parse(R"({"message":{"docs":[{"fields":[{"fieldname":" naming_series ","options":"A-.##"}]}]}})")),
              Json::parse(R"([{"name":"A-.##","label":"A-.##","detail":"e.g. 4 digits"}])"));
    EXPECT_EQ(naming_series_entries(Json::parse(R"({"docs":[]})")), Json::array());
}
