/*
 * Pushes a seeded invoice through the app's command dispatcher to a fake ERPNext site and checks
 * three places: the command's reply, the documents and request log on the site, and the local sync
 * record. The cases cover a first push and its repeat, a later submit, totals that differ,
 * documents that vanished or were cancelled, a lost answer, and refusals. Each test gets its own
 * database, while the site process is shared by the suite and reset in SetUp. A last test checks
 * how invoice numbers become PDF file names.
 */
#include <gtest/gtest.h>

#include "archive/pdf_archive.hpp"
#include "erpnext/push/sync_record.hpp"
#include "erpnext/erpnext_app.hpp"
#include "erpnext/fake_site.hpp"
#include "erpnext/client/erp_client.hpp"
#include "erpnext/push/invoice_remote.hpp"

using namespace tovrin;
using namespace tovrin::erpnext;
using tovrin::test::ErpnextApp;
using tovrin::test::FakeErpnextSite;

namespace {

const std::string kKey = "inv-key-1";
const std::string kSecret = "inv-secret-1";

// Fixture with one issued invoice, id 1, its client, id 7, an archived PDF and a saved
// configuration in mirror mode. Tests that need the other naming mode call configure("series")
// themselves.
class InvoicePushTest : public ::testing::Test {
protected:
    // Starting the Python process once per suite keeps the tests quick. GoogleTest runs this
    // before it constructs the first fixture, which the site reference below relies on.
    static void SetUpTestSuite() { shared_site = new FakeErpnextSite(); }
    static void TearDownTestSuite() {
        delete shared_site;
        shared_site = nullptr;
    }
    static inline FakeErpnextSite* shared_site = nullptr;
    FakeErpnextSite& site = *shared_site;
    ErpnextApp app;

    void SetUp() override {
        ClientTuning t;
        // Waits that the client hands to the sleeper return at once, so retries do not slow the
        // tests.
        t.sleeper = [](std::chrono::milliseconds) {};
        t.read_timeout = std::chrono::milliseconds(3000);
        set_client_tuning_for_tests(t);
        site.control("POST", "/reset");
        // The site's token is the key and secret joined by a colon, the same pair that configure()
        // saves on the app's side.
        site.settings({{"token", kKey + ":" + kSecret}});
        // The amounts agree with each other: 2.5 hours at 100 give 250, 18 percent of that is 45,
        // split into 22.5 CGST and 22.5 SGST, and the total is 295. Vendor and place of supply
        // share state code 29, which fits the split tax type. Tests that compare totals depend on
        // the 295.
        app.exec(
            "INSERT INTO clients (id, name, address, gstin, state_code, created_at, address_line1, city, pincode, payment_terms_days) VALUES "
            "(7, 'Bharat Traders', '', '', '29', 'x', '12 MG Road', 'Bengaluru', '560001', 30);"
            "INSERT INTO invoices (id, number, invoice_date, client_id, client_name, place_of_supply_state_code, "
            "subtotal, tax_type, tax_rate, cgst_amount, sgst_amount, total, status, created_at, updated_at, "
            "vendor_snapshot) VALUES (1, 'INV/001', '2026-04-01', 7, 'Bharat Traders', '29', 250, 'cgst_sgst', 18, "
            "22.5, 22.5, 295, 'issued', 'x', 'x', "
            "'{\"gstRegistration\":\"registered_regular\",\"vendorStateCode\":\"29\"}');"
            "INSERT INTO invoice_items (invoice_id, description, mode, rate, unit, quantity, amount, sort_order) VALUES "
            "(1, 'Widget', 'rate', 100, 'hour', 2.5, 250, 0);");
        // The configuration turns attachPdf on, so invoice 1 needs an archived PDF for the push to
        // upload.
        app.state->db.with([&](db::Connection& c) {
            std::string pdf = "%PDF-1.4 invoice one";
            archive_invoice_pdf(c, app.state->dirs.local_data_dir, std::vector<std::uint8_t>(pdf.begin(), pdf.end()), 1,
                                "fp-1");
        });
        configure("mirror");
    }
    // The tuning is set through a free function and would outlast the fixture, so it is cleared
    // for whatever test runs next.
    void TearDown() override { set_client_tuning_for_tests(std::nullopt); }

    // Saves the connection for the given naming mode; a naming series is filled in only for
    // "series". A failed ASSERT leaves just this helper, not the calling test.
    void configure(const std::string& mode) {
        Json saved = app.call(
            "erpnext_save_config",
            {{"config",
              {{"baseUrl", site.base_url()}, {"apiKey", kKey}, {"apiSecret", kSecret}, {"company", "Acme"},
               {"namingMode", mode}, {"namingSeries", mode == "series" ? "SINV-.YY.-" : ""},
               {"incomeAccount", "Sales - AC"}, {"cgstAccount", "CGST - AC"}, {"sgstAccount", "SGST - AC"},
               {"submitOnPush", false}, {"attachPdf", true}}}});
        ASSERT_FALSE(saved.contains("error")) << saved.dump();
        // Stands in for a connection test. With an empty detect result the push is refused, as
        // RefusalsAndTheListCommand shows.
        app.exec("UPDATE erpnext_config SET last_detect_result = '{\"indiaCompliance\":false}' WHERE id = 1");
    }

    // Without a value the submit argument is left out altogether, and the saved submitOnPush,
    // false here, is what remains.
    Json push(std::optional<bool> submit = std::nullopt) {
        Json args{{"id", 1}};
        if (submit) args["submit"] = *submit;
        return app.call("erpnext_push_invoice", args);
    }
    Json docs(const std::string& doctype) { return site.stored_docs(doctype); }
    std::optional<SyncRecord> record() {
        return app.state->db.with([](db::Connection& c) { return load_sync_record(c, 1); });
    }
    // Flattens the site's log to "METHOD path" strings in log order, so a test can compare a whole
    // exchange at once. Paths appear decoded, with a plain space in "Sales Invoice".
    std::vector<std::string> requests() {
        std::vector<std::string> out;
        for (const auto& e : site.log()) out.push_back(e["method"].get<std::string>() + " " + e["path"].get<std::string>());
        return out;
    }
};

}  // namespace

TEST_F(InvoicePushTest, FirstPushCreatesEverythingAndSecondIsOneRead) {
    Json r = push();
    ASSERT_EQ(r["ok"], true) << r.dump();
    EXPECT_EQ(r["status"], "synced");
    EXPECT_EQ(r["number"], "INV/001");
    EXPECT_EQ(r["remoteName"], "INV/001");
    EXPECT_EQ(r["remoteDocstatus"], 0);
    EXPECT_EQ(r["created"], true);
    EXPECT_EQ(r["noOp"], false);
    EXPECT_EQ(r["attached"], true);
    EXPECT_TRUE(r["error"].is_null());
    EXPECT_TRUE(r["errorKind"].is_null());
    EXPECT_EQ(r["warnings"], Json::array());

    ASSERT_EQ(docs("Customer").size(), 1u);
    EXPECT_EQ(docs("Address").size(), 1u);
    ASSERT_EQ(docs("Sales%20Invoice").size(), 1u);
    Json files = docs("File");
    ASSERT_EQ(files.size(), 1u);
    // The slash of INV/001 becomes a hyphen in the file name only; the link to the document keeps
    // the real name.
    EXPECT_EQ(files[0]["file_name"], "INV-001.pdf");
    EXPECT_EQ(files[0]["docname"], "INV/001");
    EXPECT_EQ(files[0]["is_private"], "1");

    auto rec = record();
    ASSERT_TRUE(rec.has_value());
    EXPECT_EQ(rec->status, "synced");
    EXPECT_EQ(rec->remote_name, "INV/001");
    EXPECT_EQ(rec->payload_hash.size(), 64u);
    // A SHA-256 digest written in hex has 64 characters.
    EXPECT_EQ(rec->attachment_sha256.size(), 64u);
    const std::string customer = docs("Customer")[0]["name"].get<std::string>();
    auto stored = app.state->db.with([](db::Connection& c) {
        return c.query_row("SELECT erpnext_customer, erpnext_address FROM clients WHERE id = 7",
                           [](const db::Row& row) { return std::make_pair(row.opt_text(0), row.opt_text(1)); });
    });
    // The names the site gave the customer and address are stored on the client row.
    EXPECT_EQ(stored.first, customer);
    EXPECT_EQ(stored.second, docs("Address")[0]["name"].get<std::string>());

    // Nothing changed: one read confirms the document, nothing is written.
    site.clear_log();
    Json again = push();
    ASSERT_EQ(again["ok"], true) << again.dump();
    EXPECT_EQ(again["noOp"], true);
    EXPECT_EQ(again["created"], false);
    EXPECT_EQ(again["attached"], true);
    auto sent = requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "GET /api/resource/Sales Invoice");
    // rec was loaded before the second push, so equal times show that a push with nothing to do
    // leaves synced_at alone.
    EXPECT_EQ(record()->synced_at, rec->synced_at);
    EXPECT_EQ(docs("Sales%20Invoice").size(), 1u);
}

TEST_F(InvoicePushTest, SubmitOnlyPush) {
    ASSERT_EQ(push()["ok"], true);
    site.clear_log();
    Json r = push(true);
    ASSERT_EQ(r["ok"], true) << r.dump();
    EXPECT_EQ(r["noOp"], false);
    EXPECT_EQ(r["remoteDocstatus"], 1);
    // Exactly one request: the document is neither read nor written again before the submit, and
    // the PDF is not uploaded twice.
    EXPECT_EQ(requests(), (std::vector<std::string>{"POST /api/v2/document/Sales Invoice/INV/001/method/submit"}));
    EXPECT_EQ(docs("Sales%20Invoice")[0]["docstatus"], 1);
    EXPECT_EQ(record()->remote_docstatus, 1);
    EXPECT_EQ(docs("File").size(), 1u);

    // Submitted and attached: nothing left to do but confirm.
    Json again = push(true);
    EXPECT_EQ(again["noOp"], true) << again.dump();
}

TEST_F(InvoicePushTest, CreatedDocumentWithOtherTotalIsAConflict) {
    // The local total is 295, and a difference of 0.03 already lies outside what the push accepts.
    site.settings({{"grand_total_delta", 0.03}});
    // Submit is requested on purpose: the draft status and the missing file below show that the
    // totals are compared before submitting and attaching.
    Json r = push(true);
    EXPECT_EQ(r["ok"], false);
    EXPECT_EQ(r["status"], "conflict");
    EXPECT_EQ(r["errorKind"], "conflict");
    EXPECT_EQ(r["remoteName"], "INV/001");
    EXPECT_NE(r["error"].get<std::string>().find("ERPNext has INV/001 for invoice INV/001, but its total is"),
              std::string::npos)
        << r.dump();
    EXPECT_EQ(docs("Sales%20Invoice")[0]["docstatus"], 0);  // never submitted
    EXPECT_TRUE(docs("File").empty());
    auto rec = record();
    ASSERT_TRUE(rec.has_value());
    EXPECT_EQ(rec->status, "conflict");
    // The conflict is recorded together with the remote name, although the push failed.
    EXPECT_EQ(rec->remote_name, "INV/001");

    // The next push does not trust the name: it goes through the create again, meets the
    // document as a duplicate and compares it once more.
    site.clear_log();
    Json again = push();
    EXPECT_EQ(again["status"], "conflict") << again.dump();
    EXPECT_EQ(docs("Sales%20Invoice").size(), 1u);
}

TEST_F(InvoicePushTest, DeletedOrCancelledDocumentIsPushedAgain) {
    ASSERT_EQ(push()["ok"], true);
    // Someone deletes the Sales Invoice on the site.
    site.control("POST", "/docs", Json{{"doctype", "Sales Invoice"}, {"docs", Json::array()}, {"replace", true}});
    Json r = push();
    ASSERT_EQ(r["ok"], true) << r.dump();
    EXPECT_EQ(r["noOp"], false);
    EXPECT_EQ(r["created"], true);
    EXPECT_EQ(r["attached"], true);
    ASSERT_EQ(r["warnings"].size(), 1u);
    EXPECT_NE(r["warnings"][0].get<std::string>().find("no longer in ERPNext"), std::string::npos);
    EXPECT_EQ(docs("Sales%20Invoice").size(), 1u);
    EXPECT_EQ(docs("File").size(), 2u);  // the PDF goes onto the new document
    EXPECT_EQ(record()->status, "synced");

    // Series mode: the recorded document was cancelled on the site; a new one is made.
    configure("series");
    // Dropping the sync row makes the next push start without a remembered remote name.
    app.exec("DELETE FROM erpnext_sync");
    Json first = push();
    ASSERT_EQ(first["ok"], true) << first.dump();
    const std::string name = first["remoteName"].get<std::string>();
    EXPECT_NE(name, "INV/001");
    Json all = docs("Sales%20Invoice");
    for (auto& d : all) {
        // In ERPNext docstatus 0 is a draft, 1 submitted and 2 cancelled. The whole list is sent
        // back, since replace would drop any document left out of it.
        if (d["name"] == name) d["docstatus"] = 2;
    }
    site.control("POST", "/docs", Json{{"doctype", "Sales Invoice"}, {"docs", all}, {"replace", true}});
    Json again = push();
    ASSERT_EQ(again["ok"], true) << again.dump();
    EXPECT_EQ(again["noOp"], false);
    EXPECT_EQ(again["created"], true);
    EXPECT_NE(again["remoteName"], name);
}

TEST_F(InvoicePushTest, SeriesModeReusesADocumentOfAnInterruptedPush) {
    configure("series");
    // The create went through but its answer was lost: no record was written.
    site.rule({{"method", "POST"}, {"path", "/api/resource/Sales Invoice"}, {"times", 1}, {"process", true}, {"drop", true}});
    Json first = push();
    EXPECT_EQ(first["ok"], false);
    EXPECT_EQ(first["errorKind"], "network");
    // rfind with position 0 can only match at the start, so this checks the prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(first["error"].get<std::string>().rfind("Could not create the Sales Invoice: ", 0), 0u) << first.dump();
    ASSERT_EQ(docs("Sales%20Invoice").size(), 1u);

    Json second = push();
    ASSERT_EQ(second["ok"], true) << second.dump();
    EXPECT_EQ(second["created"], false);
    EXPECT_EQ(second["remoteName"], docs("Sales%20Invoice")[0]["name"]);
    EXPECT_EQ(docs("Sales%20Invoice").size(), 1u);
}

TEST_F(InvoicePushTest, MirrorModeDuplicateIsReusedOrInConflict) {
    // The document exists before any push, with the same name and the same total of 295, so the
    // push adopts it and reports created as false.
    Json doc = {{"name", "INV/001"}, {"docstatus", 0}, {"grand_total", 295.0}, {"customer", "Bharat Traders"}};
    site.docs("Sales Invoice", Json::array({doc}));
    Json r = push();
    ASSERT_EQ(r["ok"], true) << r.dump();
    EXPECT_EQ(r["created"], false);
    EXPECT_EQ(r["remoteName"], "INV/001");
    EXPECT_EQ(docs("Sales%20Invoice").size(), 1u);

    // Without the sync row the push has to create again and meets the existing name, this time
    // with 296 against 295.
    app.exec("DELETE FROM erpnext_sync");
    doc["grand_total"] = 296.0;
    site.control("POST", "/docs", Json{{"doctype", "Sales Invoice"}, {"docs", Json::array({doc})}, {"replace", true}});
    Json c = push();
    EXPECT_EQ(c["status"], "conflict") << c.dump();
    EXPECT_EQ(c["errorKind"], "conflict");
}

TEST_F(InvoicePushTest, RefusalsAndTheListCommand) {
    app.exec("INSERT INTO invoices (id, number, invoice_date, status, created_at, updated_at) VALUES "
             "(2, 'INV/002', '2026-04-02', 'cancelled', 'x', 'x')");
    // The repeated 99 is dropped and the order of first appearance kept, so three ids give two
    // results. One refused invoice does not stop the next.
    Json list = app.call("erpnext_push_invoices", {{"ids", Json::array({99, 2, 99})}});
    ASSERT_EQ(list.size(), 2u) << list.dump();
    EXPECT_EQ(list[0]["invoiceId"], 99);
    EXPECT_EQ(list[0]["status"], "refused");
    // No invoice has id 99, so there is no number to report and the error is the text of the
    // failed row lookup.
    EXPECT_EQ(list[0]["number"], "");
    EXPECT_EQ(list[0]["errorKind"], "precondition");
    EXPECT_EQ(list[0]["error"], "Query returned no rows");
    EXPECT_EQ(list[1]["error"],
              "Invoice INV/002 is cancelled, so it is not sent to ERPNext. Cancelled invoices are never pushed.");
    // Both refusals are decided locally, before any request goes out.
    EXPECT_TRUE(site.log().empty());

    app.exec("UPDATE erpnext_config SET last_detect_result = '' WHERE id = 1");
    Json r = push();
    EXPECT_EQ(r["status"], "refused");
    EXPECT_EQ(r["error"],
              "Run Test connection first (Settings, Integrations): Tovrin has not yet checked this ERPNext site.");
    // A refusal writes no sync record, unlike a conflict.
    EXPECT_FALSE(record().has_value());
}

TEST(InvoicePushNames, PdfFileName) {
    // The rupee sign takes three UTF-8 bytes but yields a single hyphen. Its literal is split
    // before the 5 because a hex escape would otherwise take that digit in. A number with nothing
    // usable left, such as "///" or an empty one, falls back to invoice.pdf.
    const std::pair<const char*, const char*> cases[] = {
        {"INV/2025-26/007", "INV-2025-26-007.pdf"}, {"A/1", "A-1.pdf"},         {"///", "invoice.pdf"},
        {"Rs\xe2\x82\xb9" "5", "Rs-5.pdf"},          {"a_b.c", "a_b.c.pdf"},     {"", "invoice.pdf"},
    };
    for (const auto& [number, file] : cases) EXPECT_EQ(pdf_file_name(number), file) << number;
}
