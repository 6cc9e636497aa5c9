// GST reference data and rules: state table, GSTIN layout and check character, supplier checks,
// the tax type decision.
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "gst/gst_rules.hpp"
#include "util/strict_json.hpp"

namespace tovrin::gst {
namespace {

// Codes are matched as exact two-character text. Codes with a space before or after are unknown,
// so callers have to trim first. 25 and 28 are the retired codes, and asking for the name of one
// throws instead of returning an empty string.
TEST(GstStates, TableHas38RowsWithoutRetiredCodes) {
    EXPECT_EQ(gst_states().size(), 38u);
    EXPECT_EQ(gst_states().front().code, "01");
    EXPECT_EQ(gst_states().back().code, "97");
    EXPECT_TRUE(is_known_state_code("29"));
    EXPECT_TRUE(is_known_state_code("96"));
    for (const char* bad : {"25", "28", "99", "00", " 29", "29 ", "9", ""}) {
        EXPECT_FALSE(is_known_state_code(bad)) << bad;
    }
    EXPECT_EQ(state_name("29"), "Karnataka");
    EXPECT_EQ(state_name("26"), "Dadra and Nagar Haveli and Daman and Diu");
    try {
        state_name("28");
        // Reached only if nothing was thrown; without it a missing exception would let the test
        // pass.
        ADD_FAILURE();
    } catch (const AppError& e) {
        EXPECT_STREQ(e.what(), "\"28\" is not a GST state code");
    }
}

// Keys are lower case and matched exactly, so the capital in "Unregistered" alone makes it
// unknown.
TEST(GstCategories, LabelsAndExactMatch) {
    EXPECT_EQ(gst_category_label("registered_regular"), "Registered Regular");
    EXPECT_EQ(gst_category_label("composition"), "Registered Composition");
    EXPECT_EQ(gst_category_label("sez"), "SEZ");
    try {
        gst_category_label("Unregistered");
        ADD_FAILURE();
    } catch (const AppError& e) {
        EXPECT_STREQ(e.what(), "Unknown GST category \"Unregistered\"");
    }
}

// A result without a value means valid. The checks run in the order length, format, state code,
// check character, and the first failure gives the message. For 29AAAAA0000A1Z the values are
// weighted 1, 2, 1, 2 and so on in base 36 and their digits add up to 146. That leaves 2 when
// divided by 36, and 36 - 2 = 34 is Y, the character the message names.
TEST(Gstin, ValidationTable) {
    struct Case {
        const char* gstin;
        std::optional<std::string> error;
    };
    const Case cases[] = {
        {"27AAPFU0939F1ZV", std::nullopt},
        {"07AAGFF2194N1Z1", std::nullopt},
        {"24AAACC1206D1ZM", std::nullopt},
        {"  27aapfu0939f1zv\t", std::nullopt},  // trimmed and upper-cased first
        {"29AAAAA0000A1Z5", "GSTIN check digit is wrong (expected Y)"},
        {"29aaaaa0000a1z5", "GSTIN check digit is wrong (expected Y)"},
        {"27AAPFU0939F1ZW", "GSTIN check digit is wrong (expected V)"},
        {"27AAPFU0939F1Z", "GSTIN must be 15 characters"},
        {"27AAPFU0939F1ZVX", "GSTIN must be 15 characters"},
        {"27AAPFU0939F1Z\xC3\xA9", "GSTIN must be 15 characters"},  // 15 characters, one non-ASCII
        {"27AAPFU0939F0ZV", "GSTIN format is invalid"},              // 13th character 0
        {"27AAPFU0939F1YV", "GSTIN format is invalid"},              // 14th not Z
        {"2XAAPFU0939F1ZV", "GSTIN format is invalid"},
        {"27AAPF10939F1ZV", "GSTIN format is invalid"},
        {"27AAPFU09X9F1ZV", "GSTIN format is invalid"},
        {"27AAPFU0939F1Z-", "GSTIN format is invalid"},
        {"25AAPFU0939F1ZV", "GSTIN has an unknown state code 25"},
        {"99AAPFU0939F1ZV", "GSTIN has an unknown state code 99"},
        {"", "GSTIN must be 15 characters"},
    };
    for (const auto& c : cases) EXPECT_EQ(validate_gstin(c.gstin), c.error) << c.gstin;
}

// Blank text and "NA" in either case both mean that there is no GSTIN, and both are stored as an
// empty string. The last sample has a no-break space and an ideographic space around it, so
// trimming covers more than ASCII.
TEST(Gstin, PresenceAndStoredForm) {
    for (const char* none : {"", "  ", "NA", "na", " nA ", "\u00a0NA\u3000"}) {
        EXPECT_FALSE(has_gstin(none)) << none;
        EXPECT_EQ(normalize_gstin(none), "") << none;
    }
    // "N/A" is not one of the accepted ways to say none. It counts as a GSTIN and then fails
    // validation, so the user is told about it.
    EXPECT_TRUE(has_gstin("N/A"));
    EXPECT_TRUE(validate_gstin("N/A").has_value());
    EXPECT_EQ(normalize_gstin(" 27aapfu0939f1zv "), "27AAPFU0939F1ZV");
}

// The PAN is characters 3 to 12 of the GSTIN: 27, then AAPFU0939F, then 1ZV. Both values are
// trimmed and compared without regard to case.
TEST(Gstin, ContainsPan) {
    EXPECT_TRUE(gstin_contains_pan("27AAPFU0939F1ZV", "AAPFU0939F"));
    EXPECT_TRUE(gstin_contains_pan(" 27aapfu0939f1zv", " aapfu0939f "));
    EXPECT_FALSE(gstin_contains_pan("27AAPFU0939F1ZV", "AAPFU0939G"));
    // The PAN is in there, but the GSTIN has only 14 characters, so the answer is no. A PAN that
    // is one character short is refused in the same way, although its text occurs in the GSTIN.
    EXPECT_FALSE(gstin_contains_pan("27AAPFU0939F1Z", "AAPFU0939F"));
    EXPECT_FALSE(gstin_contains_pan("27AAPFU0939F1ZV", "AAPFU0939"));
}

TEST(SupplierGst, RulesInOrder) {
    struct Case {
        SupplierGst s;
        std::optional<std::string> error;
    };
    // Each row passes the rules before the one it fails: state code, registration type, GSTIN
    // present, GSTIN valid, GSTIN state equal to the supplier's, PAN contained. An unregistered
    // supplier needs no GSTIN. The state code is not trimmed, while GSTIN and PAN are.
    const Case cases[] = {
        {{"29", "unregistered", "", ""}, std::nullopt},
        {{"", "unregistered", "", ""}, "Supplier state code \"\" is not a valid GST state code. Fix it in Settings."},
        {{" 29", "regular", "", ""}, "Supplier state code \" 29\" is not a valid GST state code. Fix it in Settings."},
        {{"29", "composition", "", ""}, "Unsupported GST registration type \"composition\""},
        {{"29", "Regular", "", ""}, "Unsupported GST registration type \"Regular\""},
        {{"29", "regular", "  ", ""}, "A registered supplier needs a GSTIN. Add it in Settings."},
        {{"29", "regular", "29AAAAA0000A1Z5", ""}, "Supplier GSTIN: GSTIN check digit is wrong (expected Y)"},
        {{"29", "regular", "27AAPFU0939F1ZV", ""},
         "Supplier GSTIN starts with state code 27 but the supplier state is 29"},
        {{"27", "regular", "27aapfu0939f1zv", ""}, std::nullopt},  // empty PAN skips the PAN check
        {{"27", "regular", "27AAPFU0939F1ZV", " aapfu0939f "}, std::nullopt},
        {{"27", "regular", "27AAPFU0939F1ZV", "ABCDE1234F"}, "Supplier GSTIN does not contain the supplier PAN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(check_supplier_gst(c.s), c.error) << c.s.state_code << "/" << c.s.registration << "/" << c.s.gstin;
    }
}

// The shared table, also run by the front end's mirror.
TEST(ExpectedTaxType, SharedTable) {
    // The path starts from a directory set at build time, so the test does not depend on where it
    // is run from.
    std::ifstream in(std::string(TOVRIN_SOURCE_DIR) + "/tests/fixtures/tax_type_rule.json");
    std::stringstream text;
    text << in.rdbuf();
    const Json fx = parse_json_strict(text.str());
    // An empty list would skip the loop and pass without checking anything.
    ASSERT_FALSE(fx["cases"].empty());
    for (const Json& c : fx["cases"]) {
        const std::string registration = c["registration"].get<std::string>();
        const std::string supplier = c["supplierState"].get<std::string>();
        const std::string pos = c["placeOfSupply"].get<std::string>();
        // JSON null stands for a client without a category, which Supply expresses as an empty
        // string.
        const std::string category = c["clientCategory"].is_null() ? "" : c["clientCategory"].get<std::string>();
        const Supply supply{registration, supplier, pos, category};
        const std::string expected = c["taxType"].get<std::string>();
        EXPECT_EQ(tax_type_name(expected_tax_type(supply)), expected) << c.dump();
        // Checks the same rule from the other side: the type that was worked out must also be
        // accepted when a caller proposes it.
        EXPECT_EQ(check_tax_type(expected, supply), std::nullopt) << c.dump();
    }
}

TEST(ExpectedTaxType, ARefusalSaysWhyTheOtherTypeFollows) {
    // The place of supply is the supplier's own state once trimmed, which would give cgst_sgst.
    // The SEZ category overrides that, so the message gives the category as the reason and not the
    // states.
    const Supply sez{"regular", "29", " 29 ", "sez"};
    EXPECT_EQ(check_tax_type("cgst_sgst", sez),
              "Tax type \"cgst_sgst\" does not match \"igst\", which follows from the client's category SEZ");
    // A blank place of supply is taken as the supplier's state, so the message shows 29 for both.
    const Supply states{"regular", "29", "", "registered_regular"};
    EXPECT_EQ(check_tax_type("igst", states),
              "Tax type \"igst\" does not match \"cgst_sgst\", which follows from supplier state 29 and place of "
              "supply 29");
    // An unregistered supplier charges no tax, whoever the client.
    EXPECT_EQ(check_tax_type("igst", {"unregistered", "29", "27", "sez"}),
              "Tax type \"igst\" does not match \"none\", which follows from supplier state 29 and place of supply 27");
}

}  // namespace
}  // namespace tovrin::gst
