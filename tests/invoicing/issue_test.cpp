// Issuing invoices end to end through the command layer.
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "gst/gst_rules.hpp"
#include "invoicing/invoice_fixture.hpp"
#include "util/text.hpp"

namespace tovrin::test {
namespace {

// A GSTIN with its correct check character.
std::string gstin(const std::string& first14) { return first14 + gst::gstin_check_character(first14); }

// The check character is computed from the other fourteen, so these numbers pass the GSTIN check
// without one being typed in by hand. The two client numbers differ in the leading state code, 27
// or 29, and therefore need a check character each.
const std::string kSupplierGstin = gstin("29ABCDE1234F1Z");
const std::string kClientGstin27 = gstin("27AAACB2230M1Z");
const std::string kClientGstin29 = gstin("29AAACB2230M1Z");

// Adds to the fresh database a GST-registered supplier in state 29 and a number series that starts
// at INV/2026-001. The tests then issue through the command layer and use SQL to arrange or
// inspect what the commands do not show.
class Issuing : public InvoiceDb {
protected:
    // The base class must run first, because it opens the database that register_supplier writes
    // to.
    void SetUp() override {
        InvoiceDb::SetUp();
        register_supplier();
    }

    // Separate from SetUp so that a test which calls open_fresh again can restore the same
    // supplier. It updates rows that a new database already holds and inserts none.
    void register_supplier() {
        sql([](db::Connection& c) {
            c.execute("UPDATE app_settings SET vendor_name = 'Tovrin Works', vendor_address = 'MG Road', "
                      "vendor_gstin = ?1, vendor_pan = 'ABCDE1234F', vendor_state_code = '29', "
                      "gst_registration = 'regular', signatory_name = 'A. Rao' WHERE id = 1",
                      kSupplierGstin);
            // Without a WHERE clause this resets whatever series exist. Prefix and padding make 9
            // + 3 = 12 characters, within the limit of 16 that the refusal cases below check.
            c.execute("UPDATE invoice_series SET prefix = 'INV/2026-', padding = 3, next_number = 1");
        });
    }

    // A two-line invoice to a client in Maharashtra (inter-state: IGST at 18 %).
    static Json input_to_27() {
        // The raw string is split to insert the GSTIN, and its quotes belong to the JSON on either
        // side. The lines are uneven on purpose for the checks: the first has a padded code, sort
        // order 9 and no unit, the second has a rate and quantity but no amount and a capitalised
        // unit. Tests copy this input and change single fields, so a change here shifts the
        // expected amounts in several of them.
        return Json::parse(R"({
            "invoiceDate": "2026-04-01", "dueDate": "2026-05-01",
            "clientName": "Bharat Traders", "clientAddress": "Pune\nMH", "clientGstin": ")" +
                           kClientGstin27 + R"(",
            "poNumber": "PO-7", "placeOfSupplyStateCode": "27",
            "discount": 0, "taxType": "igst", "taxRate": 18, "notes": "Thanks",
            "items": [
              {"description": "Design", "mode": "fixed", "amount": 1000.05, "hsnSac": " 998391 ", "sortOrder": 9},
              {"description": "Support", "mode": "rate", "rate": 333.335, "quantity": 3, "unit": "Hour", "hsnSac": "998391"}
            ]})");
    }

    // Issues an invoice that must succeed. The preferences default to an empty object; passing
    // nullptr sends a JSON null instead, which is stored differently.
    Json issue(const Json& input, const Json& prefs = Json::object()) {
        return ok("issue_invoice", {{"input", input}, {"renderPrefs", prefs}});
    }

    // Reads the counter itself, which stays at its old value when an issue is refused. It needs an
    // active series to have a row to read.
    std::int64_t next_number() {
        return sql([](db::Connection& c) {
            return c.query_row("SELECT next_number FROM invoice_series WHERE is_active = 1",
                               [](const db::Row& r) { return r.i64(0); });
        });
    }

    // Reads one text column straight from the table; the query must take the id as ?1.
    std::string stored_text(const std::string& sql_text, std::int64_t id) {
        return sql([&](db::Connection& c) {
            return c.query_row(sql_text, [](const db::Row& r) { return r.text(0); }, id);
        });
    }
};

TEST_F(Issuing, RoundTripFromPeekToCancel) {
    set_now(utc(2026, 4, 1, 6, 0, 0));
    EXPECT_EQ(ok("peek_next_invoice_number"), "INV/2026-001");
    EXPECT_EQ(ok("peek_next_invoice_number"), "INV/2026-001");  // nothing reserved

    // The preferences go in with "version" first and come back below as text with their keys
    // sorted, so the stored text does not depend on the order sent.
    const Json inv = issue(input_to_27(), {{"version", 1}, {"templateId", "classic"}});
    EXPECT_EQ(inv["number"], "INV/2026-001");
    EXPECT_EQ(inv["status"], "issued");
    EXPECT_EQ(inv["taxType"], "igst");
    EXPECT_EQ(inv["docType"], "tax_invoice");
    EXPECT_EQ(inv["snapshotOrigin"], "issued");
    // 1000.05 + 33,334 paise × 3 = 200,007 paise; IGST 18 % = 36,001 paise.
    EXPECT_EQ(inv["subtotal"], 2000.07);
    // 18 % of 200007 paise is 36001.26, rounded to 36001; the total is then 200007 + 36001 =
    // 236008 paise.
    EXPECT_EQ(inv["igstAmount"], 360.01);
    EXPECT_EQ(inv["cgstAmount"], 0.0);
    EXPECT_EQ(inv["total"], 2360.08);
    EXPECT_EQ(inv["totalPaise"], 236008);
    EXPECT_EQ(inv["amountInWords"], "Indian Rupees Two Thousand Three Hundred Sixty and Eight Paise Only");
    EXPECT_EQ(inv["paymentStatus"], "unpaid");
    EXPECT_EQ(inv["createdAt"], "2026-04-01T06:00:00+00:00");
    EXPECT_EQ(inv["updatedAt"], inv["createdAt"]);
    EXPECT_EQ(inv["renderPrefs"], R"({"templateId":"classic","version":1})");
    ASSERT_EQ(inv["items"].size(), 2u);
    // The sort order sent with a line is ignored: the 9 becomes 0 and the line without one gets 1,
    // following their places in the input.
    EXPECT_EQ(inv["items"][0]["sortOrder"], 0);
    // A line without a unit gets "unit", and "Hour" on the other line is stored in lower case.
    EXPECT_EQ(inv["items"][0]["unit"], "unit");
    EXPECT_EQ(inv["items"][0]["hsnSac"], "998391");
    EXPECT_EQ(inv["items"][1]["sortOrder"], 1);
    EXPECT_EQ(inv["items"][1]["unit"], "hour");
    // The rate is rounded to paise before multiplying: 333.335 becomes 333.34, and × 3 gives
    // 1000.02. Rounding just the product, 1000.005, would not reach that amount.
    EXPECT_EQ(inv["items"][1]["amount"], 1000.02);
    // The answer to issuing must equal what a later read gives, field for field.
    EXPECT_EQ(ok("get_invoice", {{"id", inv["id"]}}), inv);
    EXPECT_EQ(ok("peek_next_invoice_number"), "INV/2026-002");

    // Within the supplier's state: CGST + SGST, in halves that add up to the whole tax.
    Json local = input_to_27();
    local["clientGstin"] = kClientGstin29;
    local["placeOfSupplyStateCode"] = "29";
    local["taxType"] = "cgst_sgst";
    // A description and an amount are enough for a line; the mode may be left out.
    local["items"] = Json::parse(R"([{"description": "Audit", "amount": 500.50}])");
    const Json second = issue(local);
    EXPECT_EQ(second["number"], "INV/2026-002");
    // Half the rate is 9 %, and 9 % of 50050 paise is 4504.5, which rounds to 4505 for each part.
    // The tax is therefore 9010 paise, where 18 % in one step would be 9009, and the total is
    // 50050 + 9010 = 59060 paise.
    EXPECT_EQ(second["cgstAmount"], 45.05);
    EXPECT_EQ(second["sgstAmount"], 45.05);
    EXPECT_EQ(second["igstAmount"], 0.0);
    EXPECT_EQ(second["total"], 590.6);

    const Json list = ok("list_invoices");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["number"], "INV/2026-002");
    EXPECT_EQ(list[1]["number"], "INV/2026-001");
    EXPECT_EQ(list[1]["totalPaise"], 236008);
    const Json ledger = ok("list_invoice_ledger");
    ASSERT_EQ(ledger.size(), 2u);
    // Index 1 is the first invoice, as the newest comes first. Both of its lines carry 998391 once
    // trimmed, so the code is listed once.
    EXPECT_EQ(ledger[1]["hsnSac"], Json::parse(R"(["998391"])"));
    EXPECT_EQ(ledger[1]["taxablePaise"], 200007);
    EXPECT_EQ(ledger[1]["igstPaise"], 36001);
    EXPECT_EQ(ledger[1]["placeOfSupplyCode"], "27");
    EXPECT_EQ(ledger[0]["cgstPaise"] .get<std::int64_t>() + ledger[0]["sgstPaise"].get<std::int64_t>(), 9010);

    const auto id = inv["id"].get<std::int64_t>();
    // 200000 paid plus 36008 TDS is exactly the total of 236008 paise: tax deducted at source
    // settles the invoice just as money does.
    const Json pay = ok("record_payment", {{"input", {{"invoiceId", id}, {"paidOn", "2026-04-10"},
                                                      {"amountPaise", 200000}, {"tdsPaise", 36008}, {"mode", "upi"}}}});
    EXPECT_EQ(ok("get_invoice", {{"id", id}})["paymentStatus"], "paid");
    EXPECT_EQ(err("cancel_invoice", {{"id", id}, {"reason", "wrong client"}}),
              "This invoice has payments recorded. Delete them before cancelling it.");
    ok("delete_payment", {{"id", pay["id"]}});
    const Json cancelled = ok("cancel_invoice", {{"id", id}, {"reason", "wrong client"}});
    EXPECT_EQ(cancelled["status"], "cancelled");
    EXPECT_EQ(cancelled["number"], "INV/2026-001");
    // The cancelled invoice keeps its number and its place in the list.
    EXPECT_EQ(ok("list_invoices")[1]["paymentStatus"], "none");
    // Cancelling gives no number back.
    EXPECT_EQ(ok("peek_next_invoice_number"), "INV/2026-003");
}

TEST_F(Issuing, SnapshotsAreFrozenInTheirKeyOrders) {
    // The row id is read inside the same call as the insert, before anything else can use the
    // connection.
    const std::int64_t bank_id = sql([](db::Connection& c) {
        c.execute("INSERT INTO bank_accounts (label, bank_name, account_name, account_no, branch, ifsc, is_default) "
                  "VALUES ('Main', 'State Bank', 'Tovrin Works', '001', 'MG Road', 'SBIN0000001', 1)");
        return c.last_insert_rowid();
    });
    // Issuing refuses a signature path whose file is missing, so the file has to exist first. Its
    // three bytes are no real image, which shows that the content is not decoded here.
    std::filesystem::create_directories(data_dir() / "assets");
    { std::ofstream(data_dir() / "assets" / "signature-1.png") << "png"; }
    Json input = input_to_27();
    input["bankAccountId"] = bank_id;
    // An absolute path with blanks around it is accepted and stored trimmed and relative to the
    // data folder, with forward slashes.
    input["signaturePath"] = " " + (data_dir() / "assets" / "signature-1.png").string() + " ";
    const Json inv = issue(input, nullptr);
    EXPECT_EQ(inv["signaturePath"], "assets/signature-1.png");
    // The snapshot is a text, not a nested object, and is compared character by character. Its
    // keys keep a fixed order that is not alphabetical, and the stored 1 becomes true.
    EXPECT_EQ(inv["bankSnapshot"],
              R"({"id":)" + std::to_string(bank_id) +
                  R"(,"label":"Main","bankName":"State Bank","accountName":"Tovrin Works","accountNo":"001",)"
                  R"("branch":"MG Road","ifsc":"SBIN0000001","isDefault":true})");
    EXPECT_EQ(inv["bankAccountId"], bank_id);
    // This snapshot has its keys in alphabetical order, unlike the one for the bank. Its
    // signaturePath is the supplier's own setting, still null, and not the signature chosen for
    // this invoice.
    EXPECT_EQ(inv["vendorSnapshot"],
              R"({"gstRegistration":"regular","logoIncludesName":"auto","logoKnockoutPath":null,"logoMeta":"",)"
              R"("logoPath":null,"signatoryDesignation":"","signatoryName":"A. Rao","signaturePath":null,)"
              R"("vendorAddress":"MG Road","vendorEmail":"","vendorGstin":")" +
                  kSupplierGstin +
                  R"(","vendorName":"Tovrin Works","vendorPan":"ABCDE1234F","vendorPhone":"","vendorStateCode":"29"})");
    // A null sent as preferences is stored as the text "null", which differs from a NULL column,
    // read back as an empty text.
    EXPECT_EQ(inv["renderPrefs"], "null");

    // Deleting the account later changes nothing on the invoice.
    sql([&](db::Connection& c) { c.execute("DELETE FROM bank_accounts WHERE id = ?1", bank_id); });
    EXPECT_EQ(ok("get_invoice", {{"id", inv["id"]}})["bankSnapshot"], inv["bankSnapshot"]);
}

TEST_F(Issuing, UnregisteredSupplierIssuesPlainInvoices) {
    sql([](db::Connection& c) { c.execute("UPDATE app_settings SET gst_registration = 'unregistered'"); });
    Json input = input_to_27();
    input["taxType"] = "none";
    // With a tax type that charges tax, a rate above 100 is refused; with "none" it is replaced by
    // 0 instead.
    input["taxRate"] = 250;  // ignored without tax
    // The blank stays blank here, whereas a registered supplier's own state would be filled in.
    input["placeOfSupplyStateCode"] = "";
    const Json inv = issue(input);
    EXPECT_EQ(inv["docType"], "invoice");
    EXPECT_EQ(inv["taxRate"], 0.0);
    EXPECT_EQ(inv["placeOfSupplyStateCode"], "");
    EXPECT_EQ(inv["total"], inv["subtotal"]);
    // The settings still hold a GSTIN, but the snapshot of an unregistered supplier leaves it out.
    // The snapshot is text inside the answer and needs parsing a second time.
    EXPECT_EQ(SortedJson::parse(inv["vendorSnapshot"].get<std::string>())["vendorGstin"], "");
}

TEST_F(Issuing, ClientFieldsAndSavingTheClient) {
    Json input = input_to_27();
    // After trimming, "na" counts as having no GSTIN and is not checked as one, so the client ends
    // up as unregistered.
    input["clientGstin"] = "  na ";
    input["placeOfSupplyStateCode"] = "";
    // The blank place of supply falls back to the supplier's state 29, which makes the supply
    // intra-state, and the tax type has to match that.
    input["taxType"] = "cgst_sgst";
    input["saveClient"] = true;
    input["clientName"] = " Bharat Traders ";
    const Json inv = issue(input);
    EXPECT_EQ(inv["clientGstin"], "");
    EXPECT_EQ(inv["placeOfSupplyStateCode"], "29");  // the supplier's state
    ASSERT_FALSE(inv["clientId"].is_null());
    const Json clients = ok("list_clients");
    ASSERT_EQ(clients.size(), 1u);
    // The saved client's id is written back to the invoice, which is why the client already counts
    // one invoice below.
    EXPECT_EQ(clients[0]["id"], inv["clientId"]);
    EXPECT_EQ(clients[0]["name"], " Bharat Traders ");  // as sent
    EXPECT_EQ(clients[0]["stateCode"], "29");
    EXPECT_EQ(clients[0]["gstCategory"], "unregistered");
    EXPECT_EQ(clients[0]["invoiceCount"], 1);

    // A lower-case GSTIN is stored upper-cased; a registered client is saved as such.
    input = input_to_27();
    // Blanks and lower case together: the number is normalised before its check character is
    // verified and before it is stored.
    input["clientGstin"] = " " + to_lower_ascii(kClientGstin27) + " ";
    input["saveClient"] = true;
    const Json registered = issue(input);
    EXPECT_EQ(registered["clientGstin"], kClientGstin27);
    EXPECT_EQ(stored_text("SELECT gst_category FROM clients WHERE id = ?1", registered["clientId"]),
              "registered_regular");

    // A given client id is referred to, never looked up, and no client is saved.
    input["clientId"] = 4242;
    // No client has the id 4242, yet issuing succeeds and keeps it. saveClient is still true here,
    // so the given id takes precedence over saving.
    EXPECT_EQ(issue(input)["clientId"], 4242);
    input.erase("clientId");
    // A blank name leaves nothing to save a client under, so the invoice is issued without a
    // client id even though saveClient is set.
    input["clientName"] = "   ";
    EXPECT_TRUE(issue(input)["clientId"].is_null());
    // Two clients came from the first two invoices; the last two invoices added none.
    EXPECT_EQ(count("clients"), 2);
}

// A supply to an SEZ unit is inter-state even within the supplier's state: the saved client's
// category decides, at any rate, and a client of another category keeps the rule of the states.
TEST_F(Issuing, AnSezClientIsSuppliedWithIgstInTheSupplierState) {
    const Json client = ok("save_client", {{"client",
                                            {{"name", "Bengaluru SEZ Unit"},
                                             {"gstin", kClientGstin29},
                                             {"stateCode", "29"},
                                             {"gstCategory", "sez"}}}});
    Json input = input_to_27();
    input["clientId"] = client["id"];
    input["clientGstin"] = kClientGstin29;
    input["placeOfSupplyStateCode"] = "29";
    input["taxType"] = "cgst_sgst";
    // Supplier and place of supply are both 29, which would normally call for cgst_sgst. The
    // category SEZ overrides that, and the message names the category as the reason.
    EXPECT_EQ(err("issue_invoice", {{"input", input}, {"renderPrefs", nullptr}}),
              "Tax type \"cgst_sgst\" does not match \"igst\", which follows from the client's category SEZ");
    EXPECT_EQ(count("invoices"), 0);

    input["taxType"] = "igst";
    // The rate of 0 shows that the tax type follows the category even when no tax is due. At 18
    // the amount is the same 360.01 as for an ordinary inter-state invoice.
    for (double rate : {0.0, 18.0}) {
        input["taxRate"] = rate;
        const Json inv = issue(input);
        EXPECT_EQ(inv["taxType"], "igst");
        EXPECT_EQ(inv["placeOfSupplyStateCode"], "29");
        EXPECT_EQ(inv["cgstAmount"], 0.0);
        EXPECT_EQ(inv["igstAmount"], rate == 0 ? 0.0 : 360.01);
    }

    // Copying the saved client keeps its id, so this changes the category of the same client. The
    // input that was just accepted with igst must now be refused, because the category is read
    // afresh at issue time.
    Json regular = client;
    regular["gstCategory"] = "registered_regular";
    ok("save_client", {{"client", regular}});
    EXPECT_EQ(err("issue_invoice", {{"input", input}, {"renderPrefs", nullptr}}),
              "Tax type \"igst\" does not match \"cgst_sgst\", which follows from supplier state 29 and place of "
              "supply 29");
}

TEST_F(Issuing, IssuingDeletesTheDraftItCameFrom) {
    // save_draft answers with the bare id rather than an object, so it can be passed on as draftId
    // directly.
    const auto draft = ok("save_draft", {{"payload", {{"clientName", "Bharat"}}}});
    Json input = input_to_27();
    input["draftId"] = draft;
    issue(input);
    EXPECT_EQ(count("invoice_drafts"), 0);
    input["draftId"] = 999;  // already gone: no error
    issue(input);
}

// One way to make issuing fail. The setup changes the database and the edit changes the input, and
// a case that needs just one of them passes a function that does nothing for the other.
struct Refusal {
    const char* what;
    std::function<void(db::Connection&)> setup;
    std::function<void(Json&)> edit;
    // Normally the whole expected text. An empty message means that just the prefix "Signature
    // image: " is checked, and one that starts with "name: " needs to occur somewhere in the
    // error.
    std::string message;
};

TEST_F(Issuing, EveryRefusalLeavesNothingBehind) {
    auto none = [](db::Connection&) {};
    auto same = [](Json&) {};
    const std::vector<Refusal> cases = {
        {"no active series", [](db::Connection& c) { c.execute("UPDATE invoice_series SET is_active = 0"); }, same,
         "No active invoice series. Create one under Series."},
        {"series prefix refused", [](db::Connection& c) { c.execute("UPDATE invoice_series SET prefix = 'INV 26/'"); },
         same,
         "The active invoice series cannot be used: Series prefix may only contain letters, digits, '-' and '/' (no "
         "spaces). Start a new series."},
        {"counter outgrew the padding",
         [](db::Connection& c) { c.execute("UPDATE invoice_series SET padding = 7, next_number = 123456789"); }, same,
         "Invoice number INV/2026-123456789 is longer than 16 characters. Start a new series."},
        {"supplier registration",
         [](db::Connection& c) { c.execute("UPDATE app_settings SET gst_registration = 'composition'"); }, same,
         "Unsupported GST registration type \"composition\""},
        {"supplier state", [](db::Connection& c) { c.execute("UPDATE app_settings SET vendor_state_code = ' 29'"); },
         same, "Supplier state code \" 29\" is not a valid GST state code. Fix it in Settings."},
        {"invoice date", none, [](Json& in) { in["invoiceDate"] = "2026-02-30"; },
         "Invoice date must be a date like 2026-04-01"},
        {"due date day first", none, [](Json& in) { in["dueDate"] = "01-04-2026"; },
         "Due date must be a date like 2026-04-01"},
        {"no lines", none, [](Json& in) { in["items"] = Json::array(); }, "Add at least one line item"},
        {"line mode", none, [](Json& in) { in["items"][1]["mode"] = "Rate"; },
         "Line 2: unknown line type \"Rate\""},
        {"client GSTIN", none, [](Json& in) { in["clientGstin"] = "29aaaaa0000a1z5"; },
         "Client GSTIN: GSTIN check digit is wrong (expected Y)"},
        {"place of supply", none, [](Json& in) { in["placeOfSupplyStateCode"] = " 99 "; },
         "Place of supply \"99\" is not a valid GST state code"},
        {"tax type", none,
         [](Json& in) {
             // Clearing the place of supply makes it fall back to the supplier's state 29, so the
             // expected type is cgst_sgst and igst no longer fits.
             in["placeOfSupplyStateCode"] = "";
             in["taxType"] = "igst";
         },
         "Tax type \"igst\" does not match \"cgst_sgst\", which follows from supplier state 29 and place of supply 29"},
        {"tax rate above 100", none, [](Json& in) { in["taxRate"] = 100.5; }, "Tax rate must be between 0 and 100"},
        {"tax rate below 0", none, [](Json& in) { in["taxRate"] = -1; }, "Tax rate must be between 0 and 100"},
        {"bank account gone", none, [](Json& in) { in["bankAccountId"] = 999; },
         "The selected bank account no longer exists"},
        {"signature outside the store", none, [](Json& in) { in["signaturePath"] = "assets/../tovrin.db"; },
         "Signature image: Asset path must not contain '..'"},
        {"signature missing", none, [](Json& in) { in["signaturePath"] = "assets/gone.png"; }, ""},
        {"number taken",
         [](db::Connection& c) {
             // Occupies the very number that the series would hand out next.
             c.execute("INSERT INTO invoices (number, invoice_date, created_at, updated_at) VALUES ('INV/2026-001', "
                       "'2026-01-01', 'x', 'x')");
         },
         same, "Invoice number INV/2026-001 already exists. Start a new series or fix the counter."},
        {"stored invoice unreadable",
         [](db::Connection& c) {
             // Writes text into the total as soon as a line is stored, so reading the finished
             // invoice back fails. This is the late failure among the cases: the rows are already
             // inserted and must be undone. The trigger is temporary and belongs to the
             // connection, which the commands share with this setup.
             c.execute("CREATE TEMP TRIGGER spoil AFTER INSERT ON main.invoice_items BEGIN "
                       "UPDATE invoices SET total = 'spoilt' WHERE id = NEW.invoice_id; END");
         },
         same, "name: total"},
        {"input without invoice date", none, [](Json& in) { in.erase("invoiceDate"); },
         "invalid args `input` for command `issue_invoice`: missing field `invoiceDate`"},
    };

    // The state that a refusal must not alter: row counts, the counters and the settings of the
    // series. The defaulted comparison covers each member, so a new member is compared without
    // further code.
    struct Snapshot {
        std::int64_t invoices, items, clients, drafts, next;
        std::string series;
        bool operator==(const Snapshot&) const = default;
    };
    // SUM and group_concat give NULL when there are no rows, hence the fallback in both places.
    auto snapshot = [&] {
        return sql([](db::Connection& c) {
            auto n = [&](const char* q) { return c.query_row(q, [](const db::Row& r) { return r.i64(0); }); };
            return Snapshot{n("SELECT COUNT(*) FROM invoices"),
                            n("SELECT COUNT(*) FROM invoice_items"),
                            n("SELECT COUNT(*) FROM clients"),
                            n("SELECT COUNT(*) FROM invoice_drafts"),
                            n("SELECT COALESCE(SUM(next_number), 0) FROM invoice_series"),
                            c.query_row("SELECT group_concat(prefix || padding || is_active) FROM invoice_series",
                                        [](const db::Row& r) { return r.is_null(0) ? "" : r.text(0); })};
        });
    };

    for (const auto& c : cases) {
        // A fresh database drops the previous case's changes, including its trigger. The supplier
        // must be registered before the setup runs, since several setups overwrite those same
        // settings.
        open_fresh();
        register_supplier();
        const auto draft = ok("save_draft", {{"payload", {{"clientName", "Bharat"}}}});
        sql(c.setup);
        Json input = input_to_27();
        // Asking to save the client and naming a draft gives issuing two more changes to make, so
        // the snapshot can show that neither a saved client nor a deleted draft survives a
        // refusal.
        input["saveClient"] = true;
        input["draftId"] = draft;
        c.edit(input);
        // Taken after the setup and the draft, so that the comparison sees nothing but the effect
        // of the refused command.
        const Snapshot before = snapshot();
        const std::string message = err("issue_invoice", {{"input", input}, {"renderPrefs", nullptr}});
        // rfind with position 0 tests for a prefix. The empty message has to be handled first,
        // because the last branch would compare it literally.
        if (c.message.empty()) EXPECT_EQ(message.rfind("Signature image: ", 0), 0u) << message;
        else if (c.message.rfind("name: ", 0) == 0) EXPECT_NE(message.find(c.message), std::string::npos) << message;
        else EXPECT_EQ(message, c.message) << c.what;
        EXPECT_TRUE(snapshot() == before) << c.what;
        EXPECT_FALSE(state_->db.poisoned()) << c.what;
    }
}

TEST_F(Issuing, DeepRenderPreferencesAreRefusedBeforeAnythingIsStored) {
    // Brackets nested 70,000 deep, far beyond the limit of 512 that the message names.
    const std::string deep = std::string(70'000, '[') + std::string(70'000, ']');
    const std::string body = R"({"input": )" + input_to_27().dump() + R"(, "renderPrefs": )" + deep + "}";
    // The request goes in as raw text, because the err helper takes arguments that are already
    // parsed and would bypass the check on the body's depth.
    const CommandReply r = dispatcher_.call(json_request("issue_invoice", body));
    EXPECT_EQ(r.text, "invalid args `renderPrefs` for command `issue_invoice`: JSON nested deeper than 512 levels");
    EXPECT_EQ(count("invoices"), 0);
    // The counter is still at 1, so the refusal used up no number.
    EXPECT_EQ(next_number(), 1);
}

TEST_F(Issuing, PeekAnswersEvenForASeriesThatCannotIssue) {
    // Padding is a minimum width: 1000 already has four digits, so it is neither padded nor cut.
    // Peeking formats the number without applying the prefix rules that issuing enforces.
    sql([](db::Connection& c) { c.execute("UPDATE invoice_series SET prefix = '-bad', padding = 3, next_number = 1000"); });
    EXPECT_EQ(ok("peek_next_invoice_number"), "-bad1000");
    sql([](db::Connection& c) { c.execute("UPDATE invoice_series SET is_active = 0"); });
    // Without an active series there is nothing to format, and peeking fails with the same text as
    // issuing.
    EXPECT_EQ(err("peek_next_invoice_number"), "No active invoice series. Create one under Series.");
}

}  // namespace
}  // namespace tovrin::test
