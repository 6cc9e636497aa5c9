#include <gtest/gtest.h>

#include "erpnext/client/erp_error.hpp"

using namespace tovrin;
using namespace tovrin::erpnext;

namespace {

ErpError with_status(ErpErrorKind kind, std::string message, std::uint16_t status) {
    ErpError e = erp_error_new(kind, std::move(message));
    e.status = status;
    return e;
}

}  // namespace

TEST(ErpErrors, DisplayFormsByKind) {
    struct Case {
        ErpErrorKind kind;
        const char* wire;
        std::optional<std::uint16_t> status;
        const char* display;
    };
    const Case cases[] = {
        {ErpErrorKind::auth, "auth", 401, "Authentication failed (HTTP 401): m"},
        {ErpErrorKind::permission, "permission", 403, "Permission denied (HTTP 403): m"},
        {ErpErrorKind::not_found, "not_found", std::nullopt, "Not found: m"},
        {ErpErrorKind::duplicate, "duplicate", 417, "Already exists (HTTP 417): m"},
        {ErpErrorKind::validation, "validation", 422, "ERPNext rejected the data (HTTP 422): m"},
        {ErpErrorKind::rate_limit, "rate_limit", 429, "Rate limited (HTTP 429): m"},
        {ErpErrorKind::server, "server", 503, "ERPNext server error (HTTP 503): m"},
        {ErpErrorKind::timeout, "timeout", std::nullopt, "m"},
        {ErpErrorKind::network, "network", std::nullopt, "m"},
        {ErpErrorKind::config, "config", std::nullopt, "m"},
        {ErpErrorKind::protocol, "protocol", 500, "m"},
        {ErpErrorKind::conflict, "conflict", std::nullopt, "m"},
        {ErpErrorKind::precondition, "precondition", std::nullopt, "m"},
        {ErpErrorKind::other, "other", 418, "Request failed (HTTP 418): m"},
    };
    for (const auto& c : cases) {
        ErpError e = erp_error_new(c.kind, "m");
        e.status = c.status;
        EXPECT_EQ(erp_error_text(e), c.display);
        EXPECT_EQ(error_kind_wire_name(c.kind), c.wire);
    }
    Json obj = Json::object();
    serialize_error_kind(obj, std::nullopt);
    EXPECT_TRUE(obj["errorKind"].is_null());
    serialize_error_kind(obj, ErpErrorKind::rate_limit);
    EXPECT_EQ(obj["errorKind"], "rate_limit");
}

TEST(ErpErrors, ContextSentences) {
    ErpError v = with_status(ErpErrorKind::validation, "Quantity cannot be a fraction in row 1", 417);
    EXPECT_EQ(erp_error_with_context("create the Sales Invoice", v),
              "Could not create the Sales Invoice: ERPNext rejected the data (HTTP 417): Quantity cannot be a fraction "
              "in row 1 Map this unit to a UOM that allows fractions (ERPNext settings, unit mapping), or use a whole "
              "quantity.");
    ErpError s = with_status(ErpErrorKind::server, "boom", 500);
    EXPECT_EQ(erp_error_with_context("submit", s), "Could not submit: ERPNext server error (HTTP 500): boom");
    EXPECT_EQ(erp_error_with_context("", s), "ERPNext server error (HTTP 500): boom");
    for (auto k : {ErpErrorKind::conflict, ErpErrorKind::precondition, ErpErrorKind::config}) {
        EXPECT_EQ(erp_error_with_context("submit", erp_error_new(k, "x")), "x");
    }
}

TEST(ErpErrors, TransportFailuresAreClassifiedAndRedacted) {
    const std::vector<std::string> secrets = {"s3cr3tvalue", "key"};
    TransportFailure timeout{"Timeout was reached", {"Operation timed out after 60000 ms with certificate"}, true, true};
    ErpError t = classify_transport_error(secrets, timeout);
    EXPECT_EQ(t.kind, ErpErrorKind::timeout);
    EXPECT_EQ(t.message, "The ERPNext server did not answer in time.");

    TransportFailure tls{"SSL peer certificate or SSH remote key was not OK",
                         {"SSL certificate problem: unable to get local issuer certificate"}, false, true};
    ErpError n = classify_transport_error(secrets, tls);
    EXPECT_EQ(n.kind, ErpErrorKind::network);
    EXPECT_EQ(n.message,
              "Could not connect to the ERPNext server (SSL peer certificate or SSH remote key was not OK: SSL "
              "certificate problem: unable to get local issuer certificate). The certificate is not trusted: paste the "
              "site's CA certificate into the extra CA field.");

    TransportFailure issuer{"handshake failed", {"UnknownIssuer"}, false, true};
    EXPECT_NE(classify_transport_error(secrets, issuer).message.find("paste the site's CA"), std::string::npos);

    TransportFailure refused{"Couldn't connect to server", {"Couldn't connect to server"}, false, true};
    EXPECT_EQ(classify_transport_error(secrets, refused).message,
              "Could not connect to the ERPNext server (Couldn't connect to server).");

    TransportFailure broken{"Failure when receiving data from the peer", {"recv s3cr3tvalue failed"}, false, false};
    ErpError b = classify_transport_error(secrets, broken);
    EXPECT_EQ(b.message, "The request to ERPNext failed (Failure when receiving data from the peer: recv [redacted] failed).");
    EXPECT_FALSE(b.status.has_value());
}

TEST(ErpErrors, RedactionSkipsShortSecrets) {
    ErpError e = with_status(ErpErrorKind::auth, "key abc and abcdabcd twice abcdabcd, xabcdabcdx", 401);
    ErpError r = redact_secrets(e, {"abcdabcd", "abc"});
    EXPECT_EQ(r.message, "key abc and [redacted] twice [redacted], x[redacted]x");
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.kind, ErpErrorKind::auth);
}

TEST(ErpErrors, HtmlToText) {
    EXPECT_EQ(html_to_text("<p>Customer <b>Acme</b>&nbsp;Ltd &amp; Co</p>"), "Customer Acme Ltd & Co");
    EXPECT_EQ(html_to_text("&amp;lt;"), "&lt;");
    EXPECT_EQ(html_to_text("<div>one</div><div>two</div>"), "one\ntwo");
    EXPECT_EQ(html_to_text("a<br />b<br>c<br/>d"), "a\nb\ncd");
    EXPECT_EQ(html_to_text("x &lt;y&gt; &quot;q&quot; &#39;a&#x27;"), "x <y> \"q\" 'a'");
    EXPECT_EQ(html_to_text("  lots   of\t space \r\n\r\n  next\u00a0line  "), "lots of space\nnext line");
    EXPECT_EQ(html_to_text("open <tag never closed"), "open");
    EXPECT_EQ(html_to_text("1 > 0"), "1 > 0");
}

TEST(ErpErrors, TruncationCountsCharacters) {
    std::string exact(600, 'a');
    EXPECT_EQ(truncate_message(exact), exact);
    EXPECT_EQ(truncate_message(exact + "b"), exact + "...");
    std::string wide;
    for (int i = 0; i < 601; ++i) wide += "\xC3\xA9";
    std::string cut = truncate_message(wide);
    EXPECT_EQ(cut, wide.substr(0, 1200) + "...");
}

TEST(ErpErrors, ExceptionLines) {
    auto p = parse_exception_text("frappe.exceptions.ValidationError: Posting date <b>is</b> wrong\nTraceback");
    EXPECT_EQ(p.class_name, "ValidationError");
    EXPECT_EQ(p.message, "Posting date is wrong");
    auto bare = parse_exception_text("frappe.exceptions.DuplicateEntryError");
    EXPECT_EQ(bare.class_name, "DuplicateEntryError");
    EXPECT_EQ(bare.message, "");
    auto plain = parse_exception_text("Something went wrong: badly");
    EXPECT_FALSE(plain.class_name.has_value());
    EXPECT_EQ(plain.message, "Something went wrong: badly");
    auto err = parse_exception_text("LinkValidationError: Could not find Customer");
    EXPECT_EQ(err.class_name, "LinkValidationError");
}

TEST(ErpErrors, ServerMessagesTable) {
    struct Case {
        const char* body;
        std::optional<std::string> message;
        std::optional<std::string> class_name;
    };
    const Case cases[] = {
        {R"({"exc_type":"DuplicateEntryError","_error_message":"Exists"})", "Exists", "DuplicateEntryError"},
        {R"({"errors":[{"message":"Same"},{"message":"Same"},"Same"]})", "Same", std::nullopt},
        {R"({"errors":[{"message":"One"},{"message":"Two"}]})", "One; Two", std::nullopt},
        {R"({"errors":[{"type":"LinkError","exception":"x.y.ZError: from exc"}]})", "from exc", "LinkError"},
        {R"({"errors":[{"exception":"x.y.ZError: from exc"}]})", "from exc", "ZError"},
        {R"({"_server_messages":"[\"{\\\"message\\\": \\\"<b>First</b>\\\"}\", \"Second\"]","_error_message":"no"})",
         "First; Second", std::nullopt},
        {R"({"_server_messages":"[\"{\\\"message\\\": \\\"  \\\"}\"]","_error_message":"Fallback"})", "Fallback",
         std::nullopt},
        {R"({"exception":"frappe.exceptions.PermissionError: Not permitted"})", "Not permitted", "PermissionError"},
        {R"({"exception":"frappe.exceptions.TimestampMismatchError"})", "TimestampMismatchError",
         "TimestampMismatchError"},
        {R"({"message":"Plain message"})", "Plain message", std::nullopt},
        {R"({"message":{"nested":1}})", std::nullopt, std::nullopt},
        {R"({"exc_type":"CustomError"})", "CustomError", "CustomError"},
        {R"([1,2])", std::nullopt, std::nullopt},
        {R"("just a string")", std::nullopt, std::nullopt},
        {R"({"other":1})", std::nullopt, std::nullopt},
        {"<html><head><title>502</title></head><body>\n<h1>502 Bad Gateway</h1><p>nginx</p></body></html>",
         "502", std::nullopt},
        {"\n\n  <h1>Service down</h1><p>later</p>", "Service down", std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        ServerMessage m = extract_server_message(c.body);
        EXPECT_EQ(m.message, c.message) << c.body;
        EXPECT_EQ(m.class_name, c.class_name) << c.body;
    }
}
