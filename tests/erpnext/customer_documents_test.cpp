/*
 * Checks how a client record becomes the Customer and Address documents sent to ERPNext, and which
 * records are refused first. Each test starts from client(), changes a few fields and compares
 * either the resulting JSON and route or the refusal message. The last argument of map_customer
 * and map_address decides whether the GST fields are included, and with them some stricter checks.
 */
#include <gtest/gtest.h>

#include "gst/gst_rules.hpp"
#include "erpnext/mapping/customer_documents.hpp"

using namespace tovrin;
using namespace tovrin::erpnext;

namespace {

// The stray spaces and the lower-case GSTIN are there to show that mapping trims and upper-cases.
// Tests that need other input overwrite these fields.
PushClient client() {
    PushClient c;
    c.id = 1;
    c.name = " Acme Traders ";
    c.address = "12 MG Road\nIndiranagar\nBengaluru";
    c.city = " Bengaluru ";
    c.state_code = "29";
    c.pincode = "560001";
    c.gstin = " 29aaaaa0000a1z5 ";
    c.gst_category = "registered_regular";
    return c;
}

// Turns the outcome into text so that accepted and refused cases fit in one table. Only AppError
// is caught; another exception type would fail the test.
std::string refusal(const std::function<void()>& f) {
    try {
        f();
    } catch (const AppError& e) {
        return e.what();
    }
    return "(accepted)";
}

}  // namespace

TEST(CustomerDocuments, CustomerDocument) {
    StoredErpnextConfig s;
    s.customer_group = "   ";
    s.territory = " India ";
    PushClient c = client();
    c.gstin = "29AAAAA0000A1Z5";
    // A valid GSTIN for the test: take the validator's own check character.
    auto problem = gst::validate_gstin(c.gstin);
    // The validator names the check character it expects right after this prefix. That character
    // is written to index 14, the last of the fifteen; a GSTIN that already passes is left as it
    // is.
    if (problem && problem->rfind("GSTIN check digit is wrong (expected ", 0) == 0) {
        c.gstin[14] = (*problem)[std::string("GSTIN check digit is wrong (expected ").size()];
    }
    MappedDocument plain = map_customer(c, s, false);
    // The blank customer group is left out instead of being sent empty, and no GST fields appear
    // because the last argument is false.
    EXPECT_EQ(plain.document.dump(), R"({"customer_name":"Acme Traders","customer_type":"Company","territory":"India"})");
    EXPECT_EQ(plain.route, (PathSegments{"api", "resource", "Customer"}));
    MappedDocument ic = map_customer(c, s, true);
    EXPECT_EQ(ic.document["gst_category"], "Registered Regular");
    EXPECT_EQ(ic.document["gstin"], c.gstin);

    PushClient overseas = c;
    overseas.gst_category = "overseas";
    // An overseas client keeps its category but its GSTIN is dropped, even though the record still
    // holds one.
    EXPECT_EQ(map_customer(overseas, s, true).document.count("gstin"), 0u);
    EXPECT_EQ(map_customer(overseas, s, true).document["gst_category"], "Overseas");

    PushClient bad = c;
    bad.gstin = "29AAAA";
    EXPECT_EQ(refusal([&] { map_customer(bad, s, true); }), "Client GSTIN: GSTIN must be 15 characters");
    bad.gst_category = "weird";
    // The record still has the short GSTIN, so this message shows that the category is checked
    // first.
    EXPECT_EQ(refusal([&] { map_customer(bad, s, true); }), "Unknown GST category \"weird\"");
    PushClient nameless = c;
    nameless.name = "  ";
    EXPECT_EQ(refusal([&] { map_customer(nameless, s, false); }), "The client has no name.");
}

TEST(CustomerDocuments, PinAndStateChecks) {
    struct Case {
        const char* state;
        const char* pin;
        const char* gstin;
        const char* expected;
    };
    // A PIN needs six digits and no leading zero, and must fit the state where one is given. The
    // GSTIN's first two digits must equal the state code, so 9 does not match 29, and a code
    // without a known name is called "that state". NA carries no state code, and an empty state
    // skips both comparisons.
    const Case cases[] = {
        {"29", "560001", "29AAAAA0000A1Z5", "(accepted)"},
        {"29", "400001", "29AAAAA0000A1Z5",
         "Acme Traders: the PIN code 400001 does not belong to Karnataka. Fix the client's address before sending."},
        {"07", "011001", "", "Acme Traders: the PIN code \"011001\" is not a valid 6-digit PIN."},
        {"07", "11001", "", "Acme Traders: the PIN code \"11001\" is not a valid 6-digit PIN."},
        {"07", "1100O1", "", "Acme Traders: the PIN code \"1100O1\" is not a valid 6-digit PIN."},
        {"97", "999999", "", "(accepted)"},
        {"12", "791001", "", "(accepted)"},
        {"17", "781001", "", "Acme Traders: the PIN code 781001 does not belong to Meghalaya. Fix the client's address before sending."},
        {"29", "560001", "27AAAAA0000A1Z5",
         "Acme Traders: the GSTIN 27AAAAA0000A1Z5 starts with state code 27, but the address state is Karnataka (29)."},
        {"9", "", "29AAAAA0000A1Z5",
         "Acme Traders: the GSTIN 29AAAAA0000A1Z5 starts with state code 29, but the address state is that state (9)."},
        {"29", "", "NA", "(accepted)"},
        {"", "560001", "27AAAAA0000A1Z5", "(accepted)"},
    };
    for (const auto& k : cases) {
        PushClient c = client();
        c.state_code = k.state;
        c.pincode = k.pin;
        c.gstin = k.gstin;
        EXPECT_EQ(refusal([&] { check_client_address(c); }), k.expected) << k.state << " " << k.pin;
    }
}

TEST(CustomerDocuments, AddressDocument) {
    PushClient c = client();
    MappedDocument a = map_address(c, " Acme Traders ", false);
    // The first line of the address text becomes address_line1, and the link ties the address to
    // the customer name passed in, trimmed.
    EXPECT_EQ(a.document.dump(),
              R"({"address_line1":"12 MG Road","address_title":"Acme Traders","address_type":"Billing","city":"Bengaluru",)"
              R"("country":"India","links":[{"link_doctype":"Customer","link_name":"Acme Traders"}],"pincode":"560001",)"
              R"("state":"Karnataka"})");
    EXPECT_EQ(a.route, (PathSegments{"api", "resource", "Address"}));
    MappedDocument ic = map_address(c, "Acme Traders", true);
    EXPECT_EQ(ic.document["gstin"], "29AAAAA0000A1Z5");
    EXPECT_EQ(ic.document["gst_category"], "Registered Regular");

    PushClient own_line = c;
    // Separate line fields win over the address text and are trimmed as well.
    own_line.address_line1 = " Plot 4 ";
    own_line.address_line2 = " Phase 2 ";
    EXPECT_EQ(map_address(own_line, "A", false).document["address_line1"], "Plot 4");
    EXPECT_EQ(map_address(own_line, "A", false).document["address_line2"], "Phase 2");

    PushClient no_city = c;
    no_city.address = "One line";
    no_city.city = " ";
    EXPECT_EQ(refusal([&] { map_address(no_city, "A", false); }), "The client address needs a city.");
    PushClient no_line = c;
    no_line.address = "  ";
    EXPECT_EQ(refusal([&] { map_address(no_line, "A", false); }), "The client address needs a first line.");
    EXPECT_EQ(refusal([&] { map_address(c, "  ", false); }), "The ERPNext customer is not resolved.");
    PushClient no_state = c;
    no_state.state_code = "";
    // Without GST fields a missing state is simply left out; with them it is a refusal. An unknown
    // code is refused even without them.
    EXPECT_EQ(map_address(no_state, "A", false).document.count("state"), 0u);
    EXPECT_EQ(refusal([&] { map_address(no_state, "A", true); }), "The client address needs a state.");
    PushClient bad_state = c;
    bad_state.state_code = "99";
    EXPECT_EQ(refusal([&] { map_address(bad_state, "A", false); }), "\"99\" is not a GST state code");

    PushClient empty;
    // A default record has no address, but a PIN code alone is enough to count as one.
    EXPECT_FALSE(client_has_address(empty));
    empty.pincode = "560001";
    EXPECT_TRUE(client_has_address(empty));
}
