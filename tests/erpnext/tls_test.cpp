#include <gtest/gtest.h>

#include "erpnext/fake_site.hpp"
#include "erpnext/test_ca.hpp"
#include "erpnext/client/erp_request.hpp"

using namespace tovrin;
using namespace tovrin::erpnext;

namespace {

std::variant<ErpClient, ErpError> client_with_ca(const std::string& base_url, const std::string& pem) {
    StoredErpnextConfig c;
    c.base_url = base_url;
    c.api_key = "tls-key-1";
    c.api_secret = "tls-secret-1";
    c.extra_ca_pem = pem;
    return build_erp_client(c);
}

}  // namespace

TEST(ErpTls, UntrustedCertificateGetsTheHintUntilTheCaIsPasted) {
    test::TestCertificateAuthority ca;
    test::FakeErpnextSite site(ca.site_cert(), ca.site_key());

    auto plain = std::get<ErpClient>(client_with_ca(site.base_url(), ""));
    auto r = erp_request(plain, HttpMethod::get, {"api", "method", "frappe.auth.get_logged_user"}, {}, std::monostate{},
                         true);
    ASSERT_TRUE(std::holds_alternative<ErpError>(r));
    const ErpError& e = std::get<ErpError>(r);
    EXPECT_EQ(e.kind, ErpErrorKind::network);
    EXPECT_EQ(e.message.rfind("Could not connect to the ERPNext server (", 0), 0u) << e.message;
    EXPECT_NE(e.message.find(" The certificate is not trusted: paste the site's CA certificate into the extra CA field."),
              std::string::npos)
        << e.message;

    // A private key pasted beside the CA certificate is skipped.
    std::string pasted = "-----BEGIN PRIVATE KEY-----\nAAAA\n-----END PRIVATE KEY-----\n" + ca.ca_pem();
    auto trusted = std::get<ErpClient>(client_with_ca(site.base_url(), pasted));
    auto ok = erp_request(trusted, HttpMethod::get, {"api", "method", "frappe.auth.get_logged_user"}, {},
                          std::monostate{}, true);
    ASSERT_TRUE(std::holds_alternative<Json>(ok)) << std::get<ErpError>(ok).message;
    EXPECT_EQ(std::get<Json>(ok)["message"], "tester@example.com");
}

TEST(ErpTls, UnusableCertificateFailsTheBuild) {
    auto r = client_with_ca("https://erp.example", "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n");
    ASSERT_TRUE(std::holds_alternative<ErpError>(r));
    EXPECT_EQ(std::get<ErpError>(r).message.rfind("Could not set up the HTTP client: ", 0), 0u);
}
