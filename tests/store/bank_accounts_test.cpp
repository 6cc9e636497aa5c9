// Bank accounts: the record, the list order and every default-account rule, including the
// refusal of an unknown id before anything changes.
#include <gtest/gtest.h>

#include "store/bank_accounts.hpp"
#include "support/test_app.hpp"

namespace tovrin {
namespace {

// Exercises the bank account commands through a TestApp, reading results back with list_banks and
// get_settings. The default is held in two places, the isDefault flag on an account and
// defaultBankId in the settings, and most tests compare both after each change because they can
// differ. States that the commands do not produce themselves, such as two flagged accounts, are
// set up with direct SQL. The last tests check that a failing save or delete leaves both places as
// they were.
class Banks : public ::testing::Test {
protected:
    test::TestApp app;

    // Sends no id, so the call inserts a new account, and returns the id it was given.
    std::int64_t add(const std::string& label, bool is_default) {
        return app.ok("save_bank", {{"bank", {{"label", label}, {"isDefault", is_default}}}})["id"].get<std::int64_t>();
    }
    // Returns the raw JSON value, because "no default" is null and not a number.
    Json default_bank_id() { return app.ok("get_settings")["defaultBankId"]; }
    // (id, flagged) pairs in list order.
    std::vector<std::pair<std::int64_t, bool>> flags() {
        std::vector<std::pair<std::int64_t, bool>> out;
        for (const Json& b : app.ok("list_banks")) out.emplace_back(b["id"].get<std::int64_t>(), b["isDefault"].get<bool>());
        return out;
    }
    using Flags = std::vector<std::pair<std::int64_t, bool>>;
};

TEST_F(Banks, EmptyObjectInsertsPlainAccount) {
    EXPECT_EQ(app.ok("list_banks"), Json::array());
    Json b = app.ok("save_bank", {{"bank", Json::object()}});
    // Comparing the text pins the field order and the default of each field; only the id is filled
    // in from the answer. Doubled braces are fmt's way of writing a literal one.
    EXPECT_EQ(to_json_text(b), fmt::format(R"({{"id":{},"label":"","bankName":"","accountName":"","accountNo":"","branch":"","ifsc":"","isDefault":false}})",
                                           b["id"].get<std::int64_t>()));
    // Even the first account does not become the default unless it is flagged.
    EXPECT_TRUE(default_bank_id().is_null());
}

TEST_F(Banks, TextsStoredExactlyAsSent) {
    // Surrounding spaces, leading zeros and the lower-case code must come back untouched. The
    // unknown key "extra" is accepted without an error.
    Json in = {{"label", " Main "}, {"bankName", "State Bank"}, {"accountName", "Acme"}, {"accountNo", " 0012 "},
               {"branch", "MG Road"}, {"ifsc", "sbin0001234"}, {"isDefault", true}, {"extra", 1}};
    Json b = app.ok("save_bank", {{"bank", in}});
    EXPECT_EQ(b["label"], " Main ");
    EXPECT_EQ(b["accountNo"], " 0012 ");
    EXPECT_EQ(b["ifsc"], "sbin0001234");
}

TEST_F(Banks, ArgumentRefusals) {
    // Types are strict: 1 does not stand for true, and null is refused for a text even though
    // leaving the key out is allowed.
    EXPECT_EQ(app.err("save_bank", {{"bank", {{"isDefault", 1}}}}),
              "invalid args `bank` for command `save_bank`: invalid type for `isDefault`: integer `1`, expected a boolean");
    EXPECT_EQ(app.err("save_bank", {{"bank", {{"label", nullptr}}}}),
              "invalid args `bank` for command `save_bank`: invalid type for `label`: null, expected a string");
    EXPECT_EQ(app.err("delete_bank"),
              "invalid args `id` for command `delete_bank`: command delete_bank missing required key id");
    // Sent as raw text because a Json object cannot hold the same key twice.
    EXPECT_EQ(app.call_text("save_bank", R"({"bank":{"label":"a","label":"b"}})").text,
              "invalid args `bank` for command `save_bank`: duplicate field `label`");
}

TEST_F(Banks, DefaultRules) {
    std::int64_t a = add("A", true);
    EXPECT_EQ(flags(), (Flags{{a, true}}));
    EXPECT_EQ(default_bank_id(), a);

    std::int64_t b = add("B", false);  // a plain account changes nothing else
    EXPECT_EQ(flags(), (Flags{{a, true}, {b, false}}));
    EXPECT_EQ(default_bank_id(), a);

    // Saving with an id updates that account in place. Flagging B must also clear A's flag and
    // move defaultBankId, and B now lists first although A is older.
    Json saved = app.ok("save_bank", {{"bank", {{"id", b}, {"label", "B"}, {"isDefault", true}}}});
    EXPECT_EQ(saved["isDefault"], true);
    EXPECT_EQ(flags(), (Flags{{b, true}, {a, false}}));
    EXPECT_EQ(default_bank_id(), b);

    // Unflagging the default leaves defaultBankId naming it.
    app.ok("save_bank", {{"bank", {{"id", b}, {"label", "B"}, {"isDefault", false}}}});
    EXPECT_EQ(flags(), (Flags{{a, false}, {b, false}}));
    EXPECT_EQ(default_bank_id(), b);

    // Deleting an account named only by defaultBankId moves the default to the oldest remaining.
    std::int64_t c = add("C", false);
    // B carries no flag at this point, so the delete must look at defaultBankId as well. A has the
    // lowest remaining id and receives both the flag and the setting.
    EXPECT_EQ(app.ok("delete_bank", {{"id", b}}), Json(nullptr));
    EXPECT_EQ(flags(), (Flags{{a, true}, {c, false}}));
    EXPECT_EQ(default_bank_id(), a);

    // A non-default account deleted: nothing else changes.
    app.ok("delete_bank", {{"id", c}});
    EXPECT_EQ(flags(), (Flags{{a, true}}));
    EXPECT_EQ(default_bank_id(), a);

    // The last account deleted: no default left.
    app.ok("delete_bank", {{"id", a}});
    EXPECT_EQ(flags(), Flags{});
    EXPECT_TRUE(default_bank_id().is_null());
}

TEST_F(Banks, DeletingDefaultMovesToOldestRemaining) {
    std::int64_t first = add("1", false);
    std::int64_t third = add("3", false);
    std::int64_t def = add("D", true);
    std::int64_t seventh = add("7", false);
    // Removing the oldest account first makes the later choice depend on what remains: the default
    // goes to `third`, not to the account created first.
    app.ok("delete_bank", {{"id", first}});
    app.ok("delete_bank", {{"id", def}});
    EXPECT_EQ(flags(), (Flags{{third, true}, {seventh, false}}));
    EXPECT_EQ(default_bank_id(), third);
}

TEST_F(Banks, TwoFlaggedAccountsListFirstOldestFirst) {
    std::int64_t a = add("A", false);
    std::int64_t b = add("B", false);
    std::int64_t c = add("C", false);
    // Set by SQL because saving one account as default clears the flag on the other, so the
    // command cannot produce two.
    app.state().db.with([&](db::Connection& conn) { conn.execute("UPDATE bank_accounts SET is_default = 1 WHERE id IN (?1, ?2)", b, c); });
    EXPECT_EQ(flags(), (Flags{{b, true}, {c, true}, {a, false}}));
}

TEST_F(Banks, DeletingUnknownId) {
    std::int64_t a = add("A", true);
    EXPECT_EQ(app.ok("delete_bank", {{"id", 999}}), Json(nullptr));
    EXPECT_EQ(flags(), (Flags{{a, true}}));
    EXPECT_EQ(default_bank_id(), a);

    // An unknown id that defaultBankId names still moves the default.
    std::int64_t b = add("B", false);
    // Points the setting at an id without an account while A keeps its flag. The delete removes no
    // row but must still repair the setting, which ends at A, the oldest account.
    app.state().db.with([](db::Connection& c) { c.execute("UPDATE app_settings SET default_bank_id = 999 WHERE id = 1"); });
    app.ok("delete_bank", {{"id", 999}});
    EXPECT_EQ(flags(), (Flags{{a, true}, {b, false}}));
    EXPECT_EQ(default_bank_id(), a);
}

TEST_F(Banks, SavingUnknownIdAsDefaultChangesNothing) {
    std::int64_t a = add("A", true);
    std::int64_t b = add("B", false);
    // Making an account the default involves clearing the flag on the others. With an unknown id
    // that must not take effect, or A would lose its flag with nothing to replace it.
    EXPECT_EQ(app.err("save_bank", {{"bank", {{"id", 4242}, {"label", "ghost"}, {"isDefault", true}}}}),
              "Query returned no rows");
    EXPECT_EQ(flags(), (Flags{{a, true}, {b, false}}));
    EXPECT_EQ(default_bank_id(), a);
}

TEST_F(Banks, FailureInsideSaveRollsBackEverything) {
    std::int64_t a = add("A", true);
    app.state().db.with([](db::Connection& c) {
        // The trigger fails any update that names default_bank_id. In SQLite, RAISE(ABORT) undoes
        // only the current statement, so the earlier changes of the command disappear only if the
        // command rolls back its own transaction.
        c.exec_batch("CREATE TRIGGER refuse_default BEFORE UPDATE OF default_bank_id ON app_settings "
                     "BEGIN SELECT RAISE(ABORT, 'settings locked'); END;");
    });
    EXPECT_EQ(app.err("save_bank", {{"bank", {{"label", "N"}, {"isDefault", true}}}}), "settings locked");
    EXPECT_EQ(flags(), (Flags{{a, true}}));  // no new row, A still flagged
    EXPECT_EQ(default_bank_id(), a);
    // Deleting A has to clear defaultBankId, so it meets the same trigger, and the account must
    // still be there afterwards.
    EXPECT_EQ(app.err("delete_bank", {{"id", a}}), "settings locked");
    EXPECT_EQ(flags(), (Flags{{a, true}}));
}

}  // namespace
}  // namespace tovrin
