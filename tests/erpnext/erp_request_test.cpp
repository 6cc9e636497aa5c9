#include <gtest/gtest.h>

#include <mutex>

#include "erpnext/fake_site.hpp"
#include "erpnext/client/erp_request.hpp"

using namespace tovrin;
using namespace tovrin::erpnext;
using tovrin::test::FakeErpnextSite;

namespace {

const char* kKey = "testkey-1234";
const char* kSecret = "testsecret-5678";

// Short time-outs and a sleeper that records the waits instead of sleeping.
class RecordedWaits {
public:
    RecordedWaits() {
        ClientTuning t;
        t.connect_timeout = std::chrono::milliseconds(2000);
        t.read_timeout = std::chrono::milliseconds(1500);
        t.request_timeout = std::chrono::milliseconds(5000);
        t.sleeper = [this](std::chrono::milliseconds d) {
            std::lock_guard<std::mutex> g(m_);
            waits_.push_back(d.count());
        };
        set_client_tuning_for_tests(t);
    }
    ~RecordedWaits() { set_client_tuning_for_tests(std::nullopt); }
    std::vector<long> waits() {
        std::lock_guard<std::mutex> g(m_);
        return waits_;
    }

private:
    std::mutex m_;
    std::vector<long> waits_;
};

ErpClient client_for(const std::string& base_url, const std::string& extra_ca = "") {
    StoredErpnextConfig c;
    c.base_url = base_url;
    c.api_key = std::string("  ") + kKey + " ";
    c.api_secret = kSecret;
    c.extra_ca_pem = extra_ca;
    auto built = build_erp_client(c);
    if (auto* e = std::get_if<ErpError>(&built)) throw std::runtime_error(e->message);
    return std::get<ErpClient>(std::move(built));
}

std::variant<Json, ErpError> get(const ErpClient& c, PathSegments path, bool retry = true) {
    return erp_request(c, HttpMethod::get, path, {}, std::monostate{}, retry);
}

ErpError error_of(const std::variant<Json, ErpError>& r) {
    if (!std::holds_alternative<ErpError>(r)) {
        return erp_error_new(ErpErrorKind::other, "no error: " + std::get<Json>(r).dump());
    }
    return std::get<ErpError>(r);
}

// One site for the suite (starting Python is the slow part), reset before every test.
class ErpRequestTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { shared_site = new FakeErpnextSite(); }
    static void TearDownTestSuite() {
        delete shared_site;
        shared_site = nullptr;
    }
    static inline FakeErpnextSite* shared_site = nullptr;

    RecordedWaits waits;
    FakeErpnextSite& site = *shared_site;
    ErpClient client = client_for(site.base_url());
    void SetUp() override {
        site.control("POST", "/reset");
        site.settings({{"token", std::string(kKey) + ":" + kSecret}});
    }
    std::size_t requests_to(const std::string& path) {
        std::size_t n = 0;
        for (const auto& e : site.log()) n += e["path"] == path ? 1 : 0;
        return n;
    }
};

const std::string kUserPath = "/api/method/frappe.auth.get_logged_user";

}  // namespace

TEST_F(ErpRequestTest, SendsTheTokenHeadersAndDecodesJson) {
    auto r = get(client, {"api", "method", "frappe.auth.get_logged_user"});
    ASSERT_TRUE(std::holds_alternative<Json>(r)) << error_of(r).message;
    EXPECT_EQ(std::get<Json>(r)["message"], "tester@example.com");
    Json entry = site.log().at(0);
    EXPECT_EQ(entry["headers"]["authorization"], std::string("token ") + kKey + ":" + kSecret);
    EXPECT_EQ(entry["headers"]["accept"], "application/json");
    EXPECT_EQ(entry["headers"]["user-agent"], "Tovrin/1.2.0");
    EXPECT_EQ(entry["raw_query"], "");
}

TEST_F(ErpRequestTest, RetriesServerErrorsWithBackOff) {
    site.rule({{"path", kUserPath}, {"times", 3}, {"status", 503}, {"body", ""}});
    auto r = get(client, {"api", "method", "frappe.auth.get_logged_user"});
    ASSERT_TRUE(std::holds_alternative<Json>(r)) << error_of(r).message;
    EXPECT_EQ(waits.waits(), (std::vector<long>{500, 1000, 2000}));
    EXPECT_EQ(requests_to(kUserPath), 4u);
}

TEST_F(ErpRequestTest, GivesUpAfterThreeRetries) {
    site.rule({{"path", kUserPath}, {"times", 4}, {"status", 503}, {"body", ""}});
    const ErpError& e = error_of(get(client, {"api", "method", "frappe.auth.get_logged_user"}));
    EXPECT_EQ(e.kind, ErpErrorKind::server);
    EXPECT_EQ(e.status, 503);
    EXPECT_EQ(e.message, "HTTP 503 Service Unavailable");
    EXPECT_EQ(waits.waits(), (std::vector<long>{500, 1000, 2000}));
}

TEST_F(ErpRequestTest, PostIsNotRetriedOnServerErrorsButOnRateLimits) {
    site.rule({{"method", "POST"}, {"path", "/api/resource/Customer"}, {"times", 1}, {"status", 503}, {"body", ""}});
    auto r = erp_request(client, HttpMethod::post, {"api", "resource", "Customer"}, {}, Json{{"customer_name", "A"}},
                         false);
    EXPECT_EQ(error_of(r).kind, ErpErrorKind::server);
    EXPECT_TRUE(waits.waits().empty());
    EXPECT_EQ(requests_to("/api/resource/Customer"), 1u);

    site.rule({{"method", "POST"},
               {"path", "/api/resource/Customer"},
               {"times", 1},
               {"status", 429},
               {"headers", {{"Retry-After", "2"}}},
               {"body", ""}});
    auto ok = erp_request(client, HttpMethod::post, {"api", "resource", "Customer"}, {}, Json{{"customer_name", "B"}},
                          false);
    ASSERT_TRUE(std::holds_alternative<Json>(ok)) << error_of(ok).message;
    EXPECT_EQ(waits.waits(), (std::vector<long>{2000}));
    // Each POST went out on a connection of its own.
    Json log = site.log();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[2]["headers"]["content-type"], "application/json");
    EXPECT_EQ(Json::parse(log[2]["body"].get<std::string>())["customer_name"], "B");
    EXPECT_NE(log[1]["client_port"], log[2]["client_port"]);
}

TEST_F(ErpRequestTest, RetryAfterIsCappedOrIgnored) {
    site.rule({{"path", kUserPath}, {"times", 1}, {"status", 429}, {"headers", {{"Retry-After", "120"}}}});
    site.rule({{"path", kUserPath}, {"times", 1}, {"status", 429}, {"headers", {{"Retry-After", "Wed, 21 Oct 2015 07:28:00 GMT"}}}});
    site.rule({{"path", kUserPath}, {"times", 1}, {"status", 503}, {"headers", {{"Retry-After", "-1"}}}});
    auto r = get(client, {"api", "method", "frappe.auth.get_logged_user"});
    ASSERT_TRUE(std::holds_alternative<Json>(r)) << error_of(r).message;
    EXPECT_EQ(waits.waits(), (std::vector<long>{8000, 1000, 2000}));

    EXPECT_EQ(parse_retry_after(" +7 "), 7u);
    EXPECT_FALSE(parse_retry_after("1.5").has_value());
    EXPECT_FALSE(parse_retry_after("99999999999999999999999").has_value());
    EXPECT_FALSE(parse_retry_after("").has_value());
}

TEST_F(ErpRequestTest, RateLimitWithoutRetriesLeft) {
    site.rule({{"path", kUserPath}, {"times", -1}, {"status", 429}, {"json", {{"exc_type", "RateLimitExceededError"}}}});
    const ErpError& e = error_of(get(client, {"api", "method", "frappe.auth.get_logged_user"}));
    EXPECT_EQ(e.kind, ErpErrorKind::rate_limit);
    EXPECT_EQ(erp_error_text(e), "Rate limited (HTTP 429): RateLimitExceededError");
    EXPECT_EQ(waits.waits().size(), 3u);
}

TEST_F(ErpRequestTest, RedirectsAreNeverFollowed) {
    site.rule({{"path", kUserPath}, {"times", 1}, {"status", 302}, {"headers", {{"Location", "https://erp.example/login"}}}});
    const ErpError& e = error_of(get(client, {"api", "method", "frappe.auth.get_logged_user"}));
    EXPECT_EQ(e.kind, ErpErrorKind::protocol);
    EXPECT_FALSE(e.status.has_value());
    EXPECT_EQ(e.message,
              "The server redirected the request to https://erp.example/login. Use the final address (usually "
              "https://) in the ERPNext address field.");
    EXPECT_EQ(requests_to(kUserPath), 1u);

    site.rule({{"path", kUserPath}, {"times", 1}, {"status", 301}});
    const ErpError& e2 = error_of(get(client, {"api", "method", "frappe.auth.get_logged_user"}));
    EXPECT_NE(e2.message.find("redirected the request to another address."), std::string::npos);
}

TEST_F(ErpRequestTest, AnswersThatAreNotJson) {
    site.rule({{"path", kUserPath}, {"times", 1}, {"status", 200}, {"body", "  \n "}});
    auto empty = get(client, {"api", "method", "frappe.auth.get_logged_user"});
    ASSERT_TRUE(std::holds_alternative<Json>(empty));
    EXPECT_TRUE(std::get<Json>(empty).is_null());

    site.rule({{"path", kUserPath}, {"times", 1}, {"status", 200}, {"body", "<html>login</html>"}});
    const ErpError& e = error_of(get(client, {"api", "method", "frappe.auth.get_logged_user"}));
    EXPECT_EQ(e.kind, ErpErrorKind::protocol);
    EXPECT_EQ(e.message,
              "The server did not return JSON. Check the address: it should be the root of your ERPNext site.");

    site.rule({{"path", kUserPath}, {"times", 1}, {"status", 404}, {"body", "<html><body><h1>Page &amp; gone</h1><p>x</p>"}});
    const ErpError& nf = error_of(get(client, {"api", "method", "frappe.auth.get_logged_user"}));
    EXPECT_EQ(nf.kind, ErpErrorKind::not_found);
    EXPECT_EQ(nf.status, 404);
    EXPECT_EQ(nf.message, "Page & gone");

    site.rule({{"path", kUserPath}, {"times", 1}, {"status", 417}, {"json", {{"exc_type", "DuplicateEntryError"}, {"_error_message", "Twice"}}}});
    const ErpError& dup = error_of(get(client, {"api", "method", "frappe.auth.get_logged_user"}));
    EXPECT_EQ(dup.kind, ErpErrorKind::duplicate);
    EXPECT_EQ(erp_error_text(dup), "Already exists (HTTP 417): Twice");
    EXPECT_EQ(dup.exc_type, "DuplicateEntryError");

    site.rule({{"path", kUserPath}, {"times", 1}, {"status", 599}, {"body", ""}});
    const ErpError& odd = error_of(get(client, {"api", "method", "frappe.auth.get_logged_user"}, false));
    EXPECT_EQ(odd.kind, ErpErrorKind::server);
    EXPECT_EQ(odd.message, "HTTP 599 unexpected response");

    // Latin-1 bodies are read in their charset.
    site.rule({{"path", kUserPath},
               {"times", 1},
               {"status", 400},
               {"body", "Caf\xc3\xa9"},
               {"content_type", "text/plain; charset=iso-8859-1"}});
    EXPECT_EQ(error_of(get(client, {"api", "method", "frappe.auth.get_logged_user"})).message, "Caf\xc3\x83\xc2\xa9");
}

TEST_F(ErpRequestTest, SecretsNeverReachErrorTexts) {
    site.rule({{"path", kUserPath},
               {"times", 1},
               {"status", 401},
               {"json", {{"exc_type", "AuthenticationError"},
                         {"_error_message", std::string("Bad token ") + kKey + ":" + kSecret}}}});
    const ErpError& e = error_of(get(client, {"api", "method", "frappe.auth.get_logged_user"}));
    EXPECT_EQ(e.kind, ErpErrorKind::auth);
    EXPECT_EQ(erp_error_text(e), "Authentication failed (HTTP 401): Bad token [redacted]:[redacted]");

    site.rule({{"path", kUserPath}, {"times", 1}, {"status", 302}, {"headers", {{"Location", std::string("https://x/?k=") + kSecret}}}});
    EXPECT_EQ(error_of(get(client, {"api", "method", "frappe.auth.get_logged_user"})).message.find(kSecret),
              std::string::npos);
}

TEST_F(ErpRequestTest, PathSegmentsAndQueries) {
    auto r = erp_request(client, HttpMethod::get, {"api", "resource", "Sales Invoice", "INV/1?#%", "..", "."},
                         {{"a b", "c&d"}, {"e", ""}}, std::monostate{}, true);
    (void)r;
    Json entry = site.log().at(0);
    EXPECT_EQ(entry["raw_path"], "/api/resource/Sales%20Invoice/INV%2F1%3F%23%25");
    EXPECT_EQ(entry["raw_query"], "a+b=c%26d&e=");
}

TEST_F(ErpRequestTest, ListDocumentsQueryAndRows) {
    site.docs("Company", Json::array({{{"name", "B Co"}, {"company_name", "B"}}, {{"name", "A Co"}, {"company_name", "A"}}}));
    auto rows = list_documents(client, "Company", {"name", "company_name"}, nullptr, "name asc");
    ASSERT_TRUE(std::holds_alternative<std::vector<Json>>(rows));
    ASSERT_EQ(std::get<std::vector<Json>>(rows).size(), 2u);
    EXPECT_EQ(std::get<std::vector<Json>>(rows)[0]["name"], "A Co");
    Json q = site.log().at(0)["query"];
    ASSERT_EQ(q.size(), 3u);
    EXPECT_EQ(q[0], Json::array({"fields", R"(["name","company_name"])"}));
    EXPECT_EQ(q[1], Json::array({"limit_page_length", "0"}));
    EXPECT_EQ(q[2], Json::array({"order_by", "name asc"}));

    site.clear_log();
    auto filtered = list_documents(client, "Company", {"name"}, Json::array({Json::array({"name", "=", "B Co"})}), "");
    ASSERT_EQ(std::get<std::vector<Json>>(filtered).size(), 1u);
    Json q2 = site.log().at(0)["query"];
    ASSERT_EQ(q2.size(), 4u);
    EXPECT_EQ(q2[2], Json::array({"order_by", ""}));
    EXPECT_EQ(q2[3], Json::array({"filters", R"([["name","=","B Co"]])"}));

    site.rule({{"path", "/api/resource/Company"}, {"times", 1}, {"json", {{"message", "no data"}}}});
    auto none = list_documents(client, "Company", {"name"}, nullptr, "name asc");
    EXPECT_TRUE(std::get<std::vector<Json>>(none).empty());
}

TEST_F(ErpRequestTest, UploadsAreMultipartWithoutExpect) {
    UploadFile f{"INV-1.pdf", "application/pdf", std::string("%PDF-1.7\0binary", 15), {{"doctype", "Sales Invoice"}, {"docname", "INV-1"}, {"is_private", "1"}}};
    auto r = erp_request(client, HttpMethod::post, {"api", "method", "upload_file"}, {}, f, false);
    ASSERT_TRUE(std::holds_alternative<Json>(r)) << error_of(r).message;
    Json msg = std::get<Json>(r)["message"];
    EXPECT_EQ(msg["file_name"], "INV-1.pdf");
    EXPECT_EQ(msg["size"], 15);
    EXPECT_EQ(msg["docname"], "INV-1");
    Json entry = site.log().at(0);
    EXPECT_EQ(entry["headers"].count("expect"), 0u);
    EXPECT_EQ(entry["headers"]["content-type"].get<std::string>().rfind("multipart/form-data; boundary=", 0), 0u);

    UploadFile bad{"x", "not a type", "data", {}};
    const ErpError& e = error_of(erp_request(client, HttpMethod::post, {"api", "method", "upload_file"}, {}, bad, false));
    EXPECT_EQ(e.kind, ErpErrorKind::config);
    EXPECT_EQ(e.message.rfind("Bad upload type: ", 0), 0u);
    EXPECT_EQ(site.log().size(), 1u);
}

TEST_F(ErpRequestTest, TimeoutsAreRetriedOnlyForReads) {
    site.rule({{"path", kUserPath}, {"times", 1}, {"hang", 3.0}});
    auto r = get(client, {"api", "method", "frappe.auth.get_logged_user"});
    ASSERT_TRUE(std::holds_alternative<Json>(r)) << error_of(r).message;
    EXPECT_EQ(waits.waits(), (std::vector<long>{500}));

    site.rule({{"method", "POST"}, {"path", "/api/resource/Customer"}, {"times", 1}, {"hang", 3.0}});
    const ErpError& e = error_of(
        erp_request(client, HttpMethod::post, {"api", "resource", "Customer"}, {}, Json::object(), false));
    EXPECT_EQ(e.kind, ErpErrorKind::timeout);
    EXPECT_EQ(e.message, "The ERPNext server did not answer in time.");
    EXPECT_EQ(waits.waits().size(), 1u);
}

TEST(ErpRequestNetwork, RefusedConnectionIsNotRetried) {
    RecordedWaits waits;
    int port;
    {
        FakeErpnextSite site;
        port = site.port();
    }  // stopped: nothing listens there now
    ErpClient client = client_for("http://127.0.0.1:" + std::to_string(port));
    const ErpError& e = error_of(get(client, {"api", "method", "frappe.auth.get_logged_user"}));
    EXPECT_EQ(e.kind, ErpErrorKind::network);
    EXPECT_EQ(e.message.rfind("Could not connect to the ERPNext server (", 0), 0u) << e.message;
    EXPECT_EQ(e.message.find("certificate is not trusted"), std::string::npos);
    EXPECT_TRUE(waits.waits().empty());
}

TEST(ErpRequestNetwork, LoopbackNeverGoesThroughAProxy) {
    setenv("http_proxy", "http://127.0.0.1:9", 1);
    setenv("NO_PROXY", "corp.example", 1);
    auto choice = HttpTransport::proxy_for("http://127.0.0.1:8000/api");
    EXPECT_EQ(choice.proxy, "http://127.0.0.1:9");
    EXPECT_EQ(choice.no_proxy, "localhost,127.0.0.0/8,::1,corp.example");
    {
        RecordedWaits waits;
        FakeErpnextSite site;
        ErpClient client = client_for(site.base_url());
        auto r = get(client, {"api", "method", "frappe.auth.get_logged_user"});
        EXPECT_TRUE(std::holds_alternative<Json>(r)) << error_of(r).message;
    }
    unsetenv("http_proxy");
    unsetenv("NO_PROXY");
    setenv("HTTPS_PROXY", "http://proxy.example:3128", 1);
    EXPECT_EQ(HttpTransport::proxy_for("https://erp.example").proxy, "http://proxy.example:3128");
    unsetenv("HTTPS_PROXY");
}

TEST(ErpClientBuild, RefusesIncompleteSettings) {
    StoredErpnextConfig c;
    c.base_url = "https://erp.example";
    c.api_key = "   ";
    c.api_secret = "s";
    auto check = [&](const char* message) {
        auto r = build_erp_client(c);
        ASSERT_TRUE(std::holds_alternative<ErpError>(r));
        EXPECT_EQ(std::get<ErpError>(r).kind, ErpErrorKind::config);
        EXPECT_EQ(std::get<ErpError>(r).message, message);
    };
    check("Enter the API key and API secret.");
    c.api_key = "k";
    c.api_secret = "";
    check("Enter the API key and API secret.");
    c.api_secret = "line\nbreak";
    check("The API key or secret contains characters that cannot be sent.");
    c.api_secret = "tab\tand ünïcode";
    EXPECT_TRUE(std::holds_alternative<ErpClient>(build_erp_client(c)));
    c.base_url = "http://erp.example";
    check("Use an https:// address. Plain http is only allowed for localhost, 127.0.0.1, *.localhost and *.test.");
}

TEST(ErpClientBuild, ExtraCaPemSections) {
    auto msg = [](const std::string& pem) {
        auto r = read_extra_ca_pem(pem);
        if (auto* e = std::get_if<ErpError>(&r)) return e->message;
        return std::to_string(std::get<std::vector<std::string>>(r).size()) + " certificates";
    };
    const std::string cert = "-----BEGIN CERTIFICATE-----\nMIIBAA==\n-----END CERTIFICATE-----\n";
    const std::string key = "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n";
    EXPECT_EQ(msg(" \n\t "), "0 certificates");
    EXPECT_EQ(msg("junk before\n" + key + cert + "junk after"), "1 certificates");
    EXPECT_EQ(msg(key), "The extra CA certificate field holds no certificate.");
    EXPECT_EQ(msg("-----BEGIN CERTIFICATE-----\nMIIBAA==\n"), "The extra CA certificate is not valid PEM.");
    EXPECT_EQ(msg("-----BEGIN CERTIFICATE-----\n!!notbase64!!\n-----END CERTIFICATE-----"),
              "The extra CA certificate is not valid PEM.");
    EXPECT_EQ(msg("no sections at all"), "The extra CA certificate field holds no certificate.");
}

TEST_F(ErpRequestTest, FakeSiteDocumentRoutesForPushes) {
    Json si = {{"name", "INV/001"}, {"customer", "Acme"},
               {"items", Json::array({{{"qty", 2.5}, {"rate", 100.0}}})},
               {"taxes", Json::array({{{"rate", 9.0}}, {{"rate", 9.0}}})}};
    auto created = erp_request(client, HttpMethod::post, {"api", "v2", "document", "Sales Invoice"}, {}, si, false);
    ASSERT_TRUE(std::holds_alternative<Json>(created)) << error_of(created).message;
    EXPECT_EQ(response_doc_name(std::get<Json>(created)), "INV/001");
    EXPECT_EQ(std::get<Json>(created)["data"]["grand_total"], 295.0);
    ErpError dup = error_of(erp_request(client, HttpMethod::post, {"api", "v2", "document", "Sales Invoice"}, {}, si, false));
    EXPECT_EQ(dup.kind, ErpErrorKind::duplicate);
    EXPECT_EQ(dup.status, 409);
    auto submitted = erp_request(client, HttpMethod::post,
                                 {"api", "v2", "document", "Sales Invoice", "INV/001", "method", "submit"}, {},
                                 Json::object(), false);
    EXPECT_EQ(std::get<Json>(submitted)["data"]["docstatus"], 1);

    site.settings({{"grand_total_delta", 0.05}});
    auto series = erp_request(client, HttpMethod::post, {"api", "resource", "Sales Invoice"}, {},
                              Json{{"remarks", "Tovrin invoice INV/002"}, {"items", si["items"]}}, false);
    std::string name = std::get<Json>(series)["data"]["name"].get<std::string>();
    EXPECT_EQ(std::get<Json>(series)["data"]["grand_total"], 250.05);
    auto found = list_documents(client, "Sales Invoice", {"name", "remarks"},
                                Json::array({Json::array({"remarks", "like", "Tovrin invoice INV/002%"}),
                                             Json::array({"docstatus", "!=", 2})}),
                                "creation asc");
    ASSERT_EQ(std::get<std::vector<Json>>(found).size(), 1u);
    auto run = erp_request(client, HttpMethod::post, {"api", "resource", "Sales Invoice", name}, {},
                           Json{{"run_method", "submit"}}, false);
    EXPECT_EQ(std::get<Json>(run)["data"]["docstatus"], 1);
}
