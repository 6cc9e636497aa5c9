#include <gtest/gtest.h>

#include "erpnext/client/site_address.hpp"
#include "erpnext/client/web_url.hpp"

using namespace tovrin::erpnext;

namespace {

struct Case {
    const char* input;
    const char* expected;  // normalised address, or the refusal message
};

const char* kHttpsOnly =
    "Use an https:// address. Plain http is only allowed for localhost, 127.0.0.1, *.localhost and *.test.";
const char* kCredentials = "Do not put credentials in the address; use the API key and secret fields.";

}  // namespace

TEST(SiteAddress, NormalisesOrRefusesAsTheTableSays) {
    const Case cases[] = {
        {"  ledger.example  ", "https://ledger.example"},
        {"LEDGER.Example:443/", "https://ledger.example"},
        {"localhost:8000", "http://localhost:8000"},
        {"http://127.0.0.1:8000/", "http://127.0.0.1:8000"},
        {"http://shop.test", "http://shop.test"},
        {"http://api.localhost.", "http://api.localhost."},
        {"https://ledger.example/erp/?x=1#top", "https://ledger.example/erp"},
        {"https://ledger.example:8443/a//", "https://ledger.example:8443/a"},
        {"HTTPS://Ledger.Example/ERP", "https://ledger.example/ERP"},
        {"https://ledger.example/a/../b/./c", "https://ledger.example/b/c"},
        {"https://ledger.example/with space", "https://ledger.example/with%20space"},
        {"https://bücher.example", "https://xn--bcher-kva.example"},
        {"https://0x7f.1", "https://127.0.0.1"},
        {"https://[0:0:0:0:0:0:0:1]:8443", "https://[::1]:8443"},
        {"http://localhost:80/", "http://localhost"},
        {"\t", "The ERPNext address is empty."},
        {"", "The ERPNext address is empty."},
        {"http://ledger.example", kHttpsOnly},
        {"http://127.0.0.2", kHttpsOnly},
        {"http://[::1]:8000", kHttpsOnly},
        {"http://0.0.0.0", kHttpsOnly},
        {"ftp://ledger.example", "Unsupported address scheme \"ftp\"; use https://."},
        {"foo://ledger.example", "Unsupported address scheme \"foo\"; use https://."},
        {"https://user:pw@ledger.example", kCredentials},
        {"https://user@ledger.example", kCredentials},
        {"https://", "The ERPNext address is not valid: empty host"},
        {"https://user@/", "The ERPNext address is not valid: empty host"},
        {"ledger.example:abc", "The ERPNext address is not valid: invalid port number"},
        {"https://ledger.example:70000", "The ERPNext address is not valid: invalid port number"},
        {"https://1.2.3.4.5", "The ERPNext address is not valid: invalid IPv4 address"},
        {"https://256.0.0.1", "The ERPNext address is not valid: invalid IPv4 address"},
        {"https://[::1", "The ERPNext address is not valid: invalid IPv6 address"},
        {"https://[1:2:3]", "The ERPNext address is not valid: invalid IPv6 address"},
        {"https://led<ger.example", "The ERPNext address is not valid: invalid domain character"},
        {"https://led%25ger.example", "The ERPNext address is not valid: invalid domain character"},
        {"https://l\xff.example", "The ERPNext address is not valid: invalid international domain name"},
        {"ledger.example/x?next=http://other", "The ERPNext address is not valid: relative URL without a base"},
        {"1http://ledger.example", "The ERPNext address is not valid: relative URL without a base"},
        {"file:///etc/passwd", "The ERPNext address has no host name."},
        {"mailto://", "The ERPNext address has no host name."},
    };
    for (const auto& c : cases) {
        auto r = normalize_base_url(c.input);
        std::string got;
        if (auto* e = std::get_if<ErpError>(&r)) {
            EXPECT_EQ(e->kind, ErpErrorKind::config) << c.input;
            EXPECT_FALSE(e->status.has_value()) << c.input;
            got = e->message;
        } else {
            got = std::get<std::string>(r);
        }
        EXPECT_EQ(got, c.expected) << "input: " << c.input;
    }
}

TEST(SiteAddress, LocalHostsAreOnlyTheNamedOnes) {
    EXPECT_TRUE(is_local_host("localhost"));
    EXPECT_TRUE(is_local_host("LOCALHOST.."));
    EXPECT_TRUE(is_local_host("127.0.0.1"));
    EXPECT_TRUE(is_local_host("erp.localhost"));
    EXPECT_TRUE(is_local_host("shop.test."));
    EXPECT_FALSE(is_local_host("127.0.0.2"));
    EXPECT_FALSE(is_local_host("[::1]"));
    EXPECT_FALSE(is_local_host("0.0.0.0"));
    EXPECT_FALSE(is_local_host("192.168.1.10"));
    EXPECT_FALSE(is_local_host("localhost.example"));
    EXPECT_FALSE(is_local_host("test"));
}

TEST(SiteAddress, SiteKeysIgnorePathAndLetterCaseOnly) {
    EXPECT_EQ(site_key("https://ledger.example/erp"), site_key("HTTPS://LEDGER.EXAMPLE/"));
    EXPECT_EQ(site_key("https://ledger.example/erp"), "https://ledger.example");
    EXPECT_NE(site_key("https://ledger.example"), site_key("https://ledger.example:8443"));
    EXPECT_NE(site_key("https://ledger.example"), site_key("http://ledger.example"));
    EXPECT_NE(site_key("https://ledger.example"), site_key("https://other.example"));
    EXPECT_EQ(site_key(""), "");
}

TEST(SiteAddress, PathSegmentsAndQueriesAreEncodedWhole) {
    EXPECT_EQ(encode_path_segment("Sales Invoice"), "Sales%20Invoice");
    EXPECT_EQ(encode_path_segment("INV/001?#%\\"), "INV%2F001%3F%23%25%5C");
    EXPECT_EQ(encode_path_segment("ü"), "%C3%BC");
    EXPECT_EQ(form_urlencode("a b&c=d/é"), "a+b%26c%3Dd%2F%C3%A9");
}
