/*
 * Reads and saves the settings record through the application's commands and checks what comes
 * back. Each test makes its own TestApp and so begins with the first-start record. The tests that
 * save take full_settings as a complete, acceptable record and then leave out or replace single
 * keys, so a difference in the answer can be traced to that key. Answers are compared as raw text
 * where the exact spelling matters, and as parsed JSON elsewhere.
 */
#include <gtest/gtest.h>

#include "support/test_app.hpp"

using namespace tovrin;
using tovrin::test::TestApp;

namespace {
// The values differ widely from the first-start record so that a lost or defaulted field is
// noticed. The spaces in " Acme " show that saving does not trim, and renderPrefs is a string that
// itself holds JSON, hence the escaped quotes.
Json full_settings() {
    return parse_json_strict(R"({"vendorName":" Acme ","vendorAddress":"1 Road\nCity","vendorEmail":"a@b.in","vendorPhone":"1",
    "vendorPan":"ABCDE1234F","vendorGstin":"","vendorStateCode":"29","logoPath":"assets/logo.png","signaturePath":null,
    "defaultBankId":3,"defaultTaxRate":12.5,"defaultTaxType":"igst","paymentTermsDays":15,"currency":"INR","onboarded":true,
    "theme":"blue","gstRegistration":"composition","defaultHsnSac":"9983","signatoryName":"S","signatoryDesignation":"D",
    "renderPrefs":"{\"v\":1}","lastExportDir":"/elsewhere","logoOriginalPath":null,"logoKnockoutPath":null,"logoMeta":"",
    "logoIncludesName":"yes","autoBackup":false})");
}
}  // namespace

TEST(Settings, FreshDatabaseAnswersTheFirstStartRecordByteForByte) {
    TestApp app;
    // The raw text is compared because a parsed comparison would accept 18 in place of 18.0.
    CommandReply r = app.call("get_settings");
    EXPECT_EQ(r.text,
              R"({"vendorName":"","vendorAddress":"","vendorEmail":"","vendorPhone":"","vendorPan":"","vendorGstin":"",)"
              R"("vendorStateCode":"","logoPath":null,"signaturePath":null,"defaultBankId":null,"defaultTaxRate":18.0,)"
              R"("defaultTaxType":"none","paymentTermsDays":30,"currency":"INR","onboarded":false,"theme":"g10",)"
              R"("gstRegistration":"unregistered","defaultHsnSac":"","signatoryName":"","signatoryDesignation":"",)"
              R"("renderPrefs":"","lastExportDir":"","logoOriginalPath":null,"logoKnockoutPath":null,"logoMeta":"",)"
              R"("logoIncludesName":"auto"})");
}

TEST(Settings, SaveStoresExactlyAsSentExceptTheExportFolder) {
    TestApp app;
    // The folder is set with SQL because save_settings does not change it. The record sent below
    // names "/elsewhere", yet "/kept" must remain.
    app.state().db.with([](db::Connection& c) { c.execute("UPDATE app_settings SET last_export_dir = '/kept'"); });
    Json saved = app.ok("save_settings", {{"settings", full_settings()}});
    Json expected = full_settings();
    expected.erase("autoBackup");
    expected["lastExportDir"] = "/kept";
    EXPECT_EQ(saved, expected);
    EXPECT_EQ(app.ok("get_settings"), expected);
    // autoBackup is not part of the record and is left alone.
    EXPECT_EQ(app.state().db.with([](db::Connection& c) {
                  return c.query_row("SELECT auto_backup FROM app_settings", [](const db::Row& r) { return r.i64(0); });
              }),
              1);
}

TEST(Settings, OptionalKeysDefaultAndNullablesClear) {
    TestApp app;
    // The first save fills the fields, so the second one shows that a key left out is reset and
    // does not keep its earlier value: logoIncludesName goes from "yes" back to "auto", and
    // defaultBankId from 3 to null.
    app.ok("save_settings", {{"settings", full_settings()}});
    Json s = full_settings();
    for (const char* k : {"logoPath", "renderPrefs", "logoMeta", "logoIncludesName", "defaultBankId", "lastExportDir"}) s.erase(k);
    Json saved = app.ok("save_settings", {{"settings", s}});
    EXPECT_TRUE(saved["logoPath"].is_null());
    EXPECT_TRUE(saved["defaultBankId"].is_null());
    EXPECT_EQ(saved["renderPrefs"], "");
    EXPECT_EQ(saved["logoMeta"], "");
    EXPECT_EQ(saved["logoIncludesName"], "auto");
}

TEST(Settings, RefusalsChangeNothing) {
    TestApp app;
    const std::string before = app.call("get_settings").text;
    struct Case {
        std::string key;
        Json value;
        std::string expected;
    };
    const std::string prefix = "invalid args `settings` for command `save_settings`: ";
    const std::vector<Case> cases = {
        {"logoIncludesName", "Auto", "Logo includes name must be auto, yes or no"},
        {"logoIncludesName", " yes", "Logo includes name must be auto, yes or no"},
        {"paymentTermsDays", 30.5, prefix + "invalid type for `paymentTermsDays`: floating point `30.5`, expected i64"},
        {"paymentTermsDays", 30.0, prefix + "invalid type for `paymentTermsDays`: floating point `30.0`, expected i64"},
        {"onboarded", 1, prefix + "invalid type for `onboarded`: integer `1`, expected a boolean"},
        {"vendorName", nullptr, prefix + "invalid type for `vendorName`: null, expected a string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Each case starts again from the complete record, so exactly one value is wrong at a
        // time.
        Json s = full_settings();
        s[c.key] = c.value;
        EXPECT_EQ(app.err("save_settings", {{"settings", s}}), c.expected);
    }
    // The record sent differs from the stored one in many fields, so even a partly applied save
    // would change this text.
    EXPECT_EQ(app.call("get_settings").text, before);
    Json s = full_settings();
    // A whole number is accepted for the tax rate and comes back as 12.0. The reverse does not
    // hold: paymentTermsDays refuses 30.0 above.
    s["defaultTaxRate"] = 12;
    EXPECT_EQ(app.ok("save_settings", {{"settings", s}})["defaultTaxRate"], 12.0);
}
