/*
 * Pushes recorded payments to ERPNext as Payment Entries, end to end through the app's command
 * against a fake site, and also calls the draft-editing function directly. Each push test starts
 * from the same seeded state: a reset site, saved settings, one invoice with a sync record and one
 * without, and payments that differ in cash and TDS. A test pushes by payment id, then compares
 * the command's JSON answer, the documents held at the site and the entry name written back to the
 * payments row. The site is shared by the suite, while the app and its database are new for each
 * test.
 */
#include <gtest/gtest.h>

#include "erpnext/push/sync_record.hpp"
#include "erpnext/erpnext_app.hpp"
#include "erpnext/fake_site.hpp"
#include "erpnext/client/erp_client.hpp"
#include "erpnext/push/payment_push.hpp"

using namespace tovrin;
using namespace tovrin::erpnext;
using tovrin::test::ErpnextApp;
using tovrin::test::FakeErpnextSite;

namespace {

const std::string kKey = "pay-key-1";
const std::string kSecret = "pay-secret-1";
// Used to pick the draft request out of the site's log.
const std::string kDraftPath = "/api/method/erpnext.accounts.doctype.payment_entry.payment_entry.get_payment_entry";

class PaymentPushTest : public ::testing::Test {
protected:
    // One site serves the whole suite; SetUp resets it, so documents and rules from one test do
    // not reach the next.
    static void SetUpTestSuite() { shared_site = new FakeErpnextSite(); }
    static void TearDownTestSuite() {
        delete shared_site;
        shared_site = nullptr;
    }
    static inline FakeErpnextSite* shared_site = nullptr;
    // Binding here works because gtest runs SetUpTestSuite before it constructs the first fixture
    // object.
    FakeErpnextSite& site = *shared_site;
    ErpnextApp app;

    void SetUp() override {
        ClientTuning t;
        // Returns at once, so waits the client makes through the sleeper cost the tests no time.
        t.sleeper = [](std::chrono::milliseconds) {};
        t.read_timeout = std::chrono::milliseconds(3000);
        // This setting lives outside the fixture's own objects, so TearDown has to pass nullopt or
        // it would carry over into later tests.
        set_client_tuning_for_tests(t);
        site.control("POST", "/reset");
        // The site's token is the same key and secret pair that the app saves below; they must
        // agree for a push to be let in.
        site.settings({{"token", kKey + ":" + kSecret}});
        site.docs("Sales Invoice", Json::array({{{"name", "INV/001"}, {"customer", "Acme"}, {"docstatus", 1}}}));
        // The spaces around the bank account are deliberate: the draft request is later expected
        // to carry it trimmed. The blank cost center is why the expected deduction has no
        // cost_center key.
        Json saved = app.call("erpnext_save_config",
                              {{"config", {{"baseUrl", site.base_url()}, {"apiKey", kKey}, {"apiSecret", kSecret},
                                           {"paymentBankAccount", " HDFC - AC "}, {"tdsAccount", "TDS - AC"},
                                           {"costCenter", ""}}}});
        ASSERT_FALSE(saved.contains("error")) << saved.dump();
        // Invoice 2 gets no sync record below, so payment 12 runs into the unsent-invoice refusal.
        app.exec("INSERT INTO invoices (id, number, invoice_date, created_at, updated_at) VALUES "
                 "(1, 'INV/001', '2026-04-01', 'x', 'x'), (2, 'INV/002', '2026-04-02', 'x', 'x')");
        // Amounts are in paise. Payment 10 has 500 cash and 100 TDS, payment 11 has TDS without
        // cash, and payment 12 is plain cash on the unsent invoice.
        app.exec("INSERT INTO payments (id, invoice_id, paid_on, amount_paise, tds_paise, mode, reference, created_at) "
                 "VALUES (10, 1, '2026-04-10', 500, 100, 'upi', '  UTR123  ', 'x'), "
                 "(11, 1, '2026-04-11', 0, 100, 'other', '', 'x'), (12, 2, '2026-04-12', 100, 0, 'cash', '', 'x')");
        // The 1 after the name marks the invoice as submitted; GatesSendNothing overwrites this
        // record with 0 to get the other refusal.
        auto e = save_sync_record(app.state->db, 1, std::nullopt, {"INV/001", 1, "h", ""}, "synced", "");
        ASSERT_FALSE(e.has_value());
    }
    void TearDown() override { set_client_tuning_for_tests(std::nullopt); }

    Json push(std::int64_t id) { return app.call("erpnext_push_payment", {{"paymentId", id}}); }
    Json entries() { return site.stored_docs("Payment%20Entry"); }
    // A NULL column comes back as nullopt, which is how the tests see that no entry was recorded.
    std::optional<std::string> stored_entry(std::int64_t id) {
        return app.state->db.with([&](db::Connection& c) {
            return c.query_row("SELECT erpnext_payment_entry FROM payments WHERE id = ?1",
                               [](const db::Row& r) { return r.opt_text(0); }, id);
        });
    }
};

}  // namespace

TEST_F(PaymentPushTest, PaymentWithTdsMakesOneEntryWithOneDeduction) {
    Json r = push(10);
    ASSERT_EQ(r["ok"], true) << r.dump();
    EXPECT_EQ(r["alreadySynced"], false);
    EXPECT_TRUE(r["errorKind"].is_null());
    const std::string name = r["entryName"].get<std::string>();
    EXPECT_EQ(stored_entry(10), name);

    Json docs = entries();
    ASSERT_EQ(docs.size(), 1u);
    Json pe = docs[0];
    EXPECT_EQ(pe["name"], name);
    EXPECT_EQ(pe["docstatus"], 1);
    EXPECT_EQ(pe["paid_amount"], 5.0);
    EXPECT_EQ(pe["received_amount"], 5.0);
    // Stored as "  UTR123  " in the payments row, so the reference is trimmed on its way out.
    EXPECT_EQ(pe["reference_no"], "UTR123");
    EXPECT_EQ(pe["posting_date"], "2026-04-10");
    EXPECT_EQ(pe["remarks"], "Tovrin payment 10 for invoice INV/001");
    EXPECT_EQ(pe["references"][0]["allocated_amount"], 6.0);
    EXPECT_EQ(pe["deductions"], Json::parse(R"([{"account":"TDS - AC","amount":1.0}])"));
    EXPECT_EQ(pe["party"], "Acme");
    // Frappe marks documents that are not saved yet with this key; it must not travel from the
    // draft into the stored entry.
    EXPECT_FALSE(pe.contains("__islocal"));

    // The draft's arguments went as a JSON body, the amount as a number.
    for (const auto& e : site.log()) {
        if (e["path"] != kDraftPath) continue;
        Json body = Json::parse(e["body"].get<std::string>());
        EXPECT_EQ(body["party_amount"], 6.0);
        EXPECT_EQ(body["dn"], "INV/001");
        EXPECT_EQ(body["bank_account"], "HDFC - AC");
    }

    // Sent before: nothing goes out.
    site.clear_log();
    Json again = push(10);
    EXPECT_EQ(again["ok"], true);
    EXPECT_EQ(again["alreadySynced"], true);
    EXPECT_EQ(again["entryName"], name);
    EXPECT_TRUE(site.log().empty());
}

// Covers a create request that succeeds at the site while its answer is lost on the way back.
TEST_F(PaymentPushTest, LostAnswerIsAdoptedNotBookedTwice) {
    // The rule applies once: the site processes the POST and then drops the connection, so the
    // entry exists but the client sees a network error.
    site.rule({{"method", "POST"}, {"path", "/api/resource/Payment Entry"}, {"times", 1}, {"process", true}, {"drop", true}});
    Json first = push(10);
    EXPECT_EQ(first["ok"], false);
    EXPECT_EQ(first["errorKind"], "network");
    EXPECT_EQ(first["error"].get<std::string>().rfind("Could not create the Payment Entry: ", 0), 0u) << first.dump();
    // Nothing was recorded locally, so the second push has to find the existing entry at the site
    // rather than in the database.
    EXPECT_FALSE(stored_entry(10).has_value());
    ASSERT_EQ(entries().size(), 1u);  // the site did create it

    Json second = push(10);
    ASSERT_EQ(second["ok"], true) << second.dump();
    EXPECT_EQ(second["entryName"], entries()[0]["name"]);
    EXPECT_EQ(entries().size(), 1u);
    EXPECT_EQ(stored_entry(10), second["entryName"].get<std::string>());
}

TEST_F(PaymentPushTest, GatesSendNothing) {
    // Joins message and kind into one text, so a single comparison checks both.
    auto error_of = [&](std::int64_t id) {
        Json r = push(id);
        EXPECT_EQ(r["ok"], false);
        return r["error"].get<std::string>() + " [" + r["errorKind"].get<std::string>() + "]";
    };
    EXPECT_EQ(error_of(11),
              "This payment records TDS only, with no cash received. ERPNext's Payment Entry needs a paid amount above "
              "zero, so it was not sent: book the TDS in ERPNext (for example as a Journal Entry), or send the payment "
              "once the cash is recorded. [precondition]");
    EXPECT_EQ(error_of(12),
              "Invoice INV/002 has not been sent to ERPNext. Send it first, and submit it, then send the payment. "
              "[precondition]");
    // There is no payment 99, so no invoice is known either and the answer carries 0 as its id.
    Json missing = push(99);
    EXPECT_EQ(missing["invoiceId"], 0);
    EXPECT_EQ(missing["error"], "Could not read or save the sync state: Query returned no rows");

    // Turns invoice 1 from submitted back into a draft, so payment 10, which the other tests can
    // send, is now refused.
    auto e = save_sync_record(app.state->db, 1, std::nullopt, {"INV/001", 0, "h", ""}, "synced", "");
    ASSERT_FALSE(e.has_value());
    EXPECT_EQ(error_of(10),
              "Invoice INV/001 is not submitted in ERPNext yet. Submit the invoice in ERPNext first (or push it again "
              "with \"submit\" on), then send the payment. [precondition]");
    // Checked last, so it covers the four refused pushes together.
    EXPECT_TRUE(site.log().empty());
}

TEST_F(PaymentPushTest, DraftWithoutTheInvoiceIsRefused) {
    // Makes the site's draft point at another invoice; booking it would credit the wrong one, so
    // the push must stop before creating an entry.
    site.settings({{"payment_draft_override", {{"references", Json::array({{{"reference_name", "OTHER"}}})}}}});
    Json r = push(10);
    EXPECT_EQ(r["ok"], false);
    EXPECT_EQ(r["error"], "ERPNext's payment draft does not reference INV/001.");
    EXPECT_EQ(r["errorKind"], "protocol");
    EXPECT_TRUE(entries().empty());
}

TEST(PaymentEntryDraft, EditsOnlyWhatThePaymentFixes) {
    // The reference is blank and TDS is 0 at first; 7 is the payment id and 500 the cash in paise.
    // The draft brings a foreign reference row and an old deduction to show what is kept and what
    // is replaced.
    PaymentFacts f{"INV/9", "SINV-9", "2026-05-01", "  ", "TDS", " Main - AC ", 7, 500, 0};
    Json draft = Json::parse(R"({"__onload":{},"_keep":1,"references":[{"reference_name":"X"},
                                 {"reference_name":"SINV-9","allocated_amount":1}],"deductions":[{"amount":3}]})");
    auto out = prepare_payment_entry(draft, f);
    // The result holds the edited document on success and a message text on refusal.
    ASSERT_TRUE(std::holds_alternative<SortedJson>(out));
    SortedJson d = std::get<SortedJson>(out);
    EXPECT_FALSE(d.contains("__onload"));
    EXPECT_EQ(d["_keep"], 1);
    // A blank reference falls back to a text built from the payment id.
    EXPECT_EQ(d["reference_no"], "Tovrin payment 7");
    // With no TDS, deductions that came with the draft are removed too.
    EXPECT_EQ(d["deductions"], SortedJson::array());
    // Rows for other invoices stay untouched; the SINV-9 row alone gets the new allocation, 500 +
    // 0 paise or 5.0.
    EXPECT_EQ(d["references"][0], SortedJson::parse(R"({"reference_name":"X"})"));
    EXPECT_EQ(d["references"][1]["allocated_amount"], 5.0);
    // Now 150 paise of TDS gives a deduction of 1.5, with the cost center trimmed.
    f.tds_paise = 150;
    SortedJson t = std::get<SortedJson>(prepare_payment_entry(draft, f));
    EXPECT_EQ(t["deductions"], SortedJson::parse(R"([{"account":"TDS","amount":1.5,"cost_center":"Main - AC"}])"));
    EXPECT_EQ(std::get<std::string>(prepare_payment_entry(Json(nullptr), f)), "ERPNext returned an unexpected payment draft.");
    EXPECT_EQ(std::get<std::string>(prepare_payment_entry(Json::object(), f)),
              "ERPNext returned no invoice reference for this payment.");
}
