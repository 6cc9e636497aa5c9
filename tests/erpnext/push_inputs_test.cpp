/*
 * Checks how the inputs of a push are gathered before any document is built. Client data comes
 * from the saved row, or from the details frozen on the invoice when there is no such row. Item
 * codes are looked up by matching line descriptions to presets, and the stored connection test
 * result is read with strict rules about its shape.
 */
#include <gtest/gtest.h>

#include "erpnext/erpnext_app.hpp"
#include "erpnext/mapping/push_inputs.hpp"

using namespace tovrin;
using namespace tovrin::erpnext;
using tovrin::test::ErpnextApp;

TEST(PushInputs, ClientsSavedDeletedOrNeverSaved) {
    ErpnextApp app;
    app.exec("INSERT INTO clients (id, name, gstin, gst_category, created_at, payment_terms_days, erpnext_customer, "
             "erpnext_address) VALUES (5, 'Acme', '27AAAAA0000A1Z5', 'composition', 'x', 30, 'Acme Ltd', '   ')");
    app.state->db.with([&](db::Connection& c) {
        // The row wins over the frozen invoice details, hence "Acme" and not "Frozen". The address
        // of spaces reads as no address.
        PushClient saved = load_client_row(c, Json{{"clientId", 5}, {"clientName", "Frozen"}});
        EXPECT_TRUE(saved.saved());
        EXPECT_EQ(saved.name, "Acme");
        EXPECT_EQ(saved.payment_terms_days, 30);
        EXPECT_EQ(saved.erpnext_customer, "Acme Ltd");
        EXPECT_FALSE(saved.erpnext_address.has_value());
        EXPECT_TRUE(is_registered_client(saved));

        // Payment terms are optional on a client; a client saved without them is still pushed.
        c.execute("INSERT INTO clients (id, name, created_at) VALUES (6, 'No terms', 'x')");
        PushClient no_terms = load_client_row(c, Json{{"clientId", 6}});
        EXPECT_TRUE(no_terms.saved());
        EXPECT_EQ(no_terms.name, "No terms");
        EXPECT_FALSE(no_terms.payment_terms_days.has_value());

        // No row has id 9, so the frozen name is used. A GSTIN of "na" counts as none, which makes
        // the category unregistered.
        PushClient deleted = load_client_row(c, Json{{"clientId", 9}, {"clientName", "Gone"}, {"clientGstin", "na"}});
        EXPECT_FALSE(deleted.saved());
        EXPECT_EQ(deleted.name, "Gone");
        EXPECT_EQ(deleted.gst_category, "unregistered");
        EXPECT_FALSE(is_registered_client(deleted));

        // Without a client id the category is derived from the GSTIN on the invoice.
        PushClient walk_in =
            load_client_row(c, Json{{"clientId", nullptr}, {"clientName", "Walk-in"}, {"clientGstin", "27AAAAA0000A1Z5"}});
        EXPECT_EQ(walk_in.gst_category, "registered_regular");
        EXPECT_TRUE(is_registered_client(walk_in));
        EXPECT_FALSE(walk_in.erpnext_customer.has_value());
    });
    // Registration needs both a real GSTIN and a fitting category. "NA" fails even with
    // composition, overseas fails even with a GSTIN, and categories match by exact case, so "SEZ"
    // fails where "sez" passes.
    PushClient c;
    c.gstin = "NA";
    c.gst_category = "composition";
    EXPECT_FALSE(is_registered_client(c));
    c.gstin = "27AAAAA0000A1Z5";
    c.gst_category = "overseas";
    EXPECT_FALSE(is_registered_client(c));
    c.gst_category = "SEZ";
    EXPECT_FALSE(is_registered_client(c));
    c.gst_category = "sez";
    EXPECT_TRUE(is_registered_client(c));
}

TEST(PushInputs, ItemCodesFromPresets) {
    ErpnextApp app;
    // Two presets share the description Widget; the one with the lower id and sort order must win,
    // with its code trimmed.
    app.exec("INSERT INTO item_presets (id, description, hsn_sac, mode, unit, rate_paise, sort_order, created_at, "
             "erpnext_item_code) VALUES "
             "(3, 'Widget', '', 'rate', 'unit', 100, 0, 'x', ' W-OLD '), (7, 'Widget', '', 'rate', 'unit', 100, 1, 'x', 'W-NEW'), "
             "(8, 'Gadget', '', 'rate', 'unit', 100, 2, 'x', '  '), (9, 'ÉCLAIR', '', 'rate', 'unit', 100, 3, 'x', 'E-1')");
    app.state->db.with([&](db::Connection& c) {
        // Matching ignores outer spaces and letter case, also beyond ASCII (É and é), but needs
        // the whole text: "Widgets" does not find "Widget". Results keep the order of the lines.
        Json lines = Json::array({{{"description", "  widget "}}, {{"description", "Gadget"}}, {{"description", "éclair"}},
                                  {{"description", "Widgets"}}});
        LineItemCodes codes = load_item_codes(c, lines);
        ASSERT_EQ(codes.size(), 4u);
        EXPECT_EQ(codes[0], "W-OLD");
        // The Gadget preset matches, but its code is only spaces, so the line has no code.
        EXPECT_FALSE(codes[1].has_value());
        EXPECT_EQ(codes[2], "E-1");
        EXPECT_FALSE(codes[3].has_value());
    });
}

TEST(PushInputs, SavedConnectionTestFacts) {
    EXPECT_FALSE(has_detect_result(""));
    EXPECT_FALSE(has_detect_result("{}"));
    EXPECT_FALSE(has_detect_result("plain text"));
    EXPECT_FALSE(has_detect_result("[1]"));
    // A JSON object with at least one key counts as a result, even when the value is null.
    EXPECT_TRUE(has_detect_result(R"({"x":null})"));
    EXPECT_EQ(detected_india_compliance(R"({"indiaCompliance":true})"), true);
    EXPECT_EQ(detected_india_compliance(R"({"indiaCompliance":false})"), false);
    // Only a JSON boolean is accepted. Other values give nullopt, so "not known" stays distinct
    // from a detected false.
    EXPECT_FALSE(detected_india_compliance(R"({"indiaCompliance":"true"})").has_value());
    EXPECT_FALSE(detected_india_compliance("nope").has_value());
}
