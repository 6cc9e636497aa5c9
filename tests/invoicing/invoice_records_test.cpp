// The invoice record, cancelling, the list and the ledger, on invoices written directly.
#include <gtest/gtest.h>

#include "invoicing/invoice_fixture.hpp"

namespace tovrin::test {
namespace {

using Records = InvoiceDb;

// Gathers the keys in the order the object iterates. Comparing this list with an expected one
// fails on a missing key, an extra key or a changed order, so the tests below pin the order of an
// answer as well as its contents.
std::vector<std::string> keys_of(const Json& j) {
    std::vector<std::string> out;
    for (auto it = j.begin(); it != j.end(); ++it) out.push_back(it.key());
    return out;
}

TEST_F(Records, GetInvoiceAnswersTheRecordInKeyOrder) {
    const auto id = insert_invoice("INV/001", 1180.5, "2026-05-01");
    // "9983" and "9984" share sort order 1, so the line id breaks the tie in their favour of
    // insertion. "9954" goes in second but has sort order 0 and must come out first.
    insert_line(id, "9983", 1);
    insert_line(id, "9954", 0);
    insert_line(id, "9984", 1);
    const Json inv = ok("get_invoice", {{"id", id}});
    const std::vector<std::string> expected = {
        "id", "number", "seriesId", "invoiceDate", "dueDate", "clientId", "clientName", "clientAddress", "clientGstin",
        "poNumber", "placeOfSupplyStateCode", "subtotal", "discount", "taxType", "taxRate", "cgstAmount", "sgstAmount",
        "igstAmount", "total", "amountInWords", "bankAccountId", "bankSnapshot", "signaturePath", "notes", "status",
        "createdAt", "updatedAt", "docType", "reverseCharge", "vendorSnapshot", "snapshotOrigin", "cancelledAt",
        "cancelReason", "archivedPdfSha256", "renderPrefs", "archivedFingerprint", "archivedAt", "items", "paidPaise",
        "tdsPaise", "balancePaise", "paymentStatus", "totalPaise"};
    EXPECT_EQ(keys_of(inv), expected);
    // 1180.5 rupees × 100 = 118050 paise. No payment exists, so the balance equals the total.
    EXPECT_EQ(inv["totalPaise"], 118050);
    EXPECT_EQ(inv["balancePaise"], 118050);
    // insert_invoice names no series, and this column stays null in the answer, unlike the text
    // columns below.
    EXPECT_TRUE(inv["seriesId"].is_null());
    // A NULL snapshot or render-preferences column reads as an empty text.
    EXPECT_EQ(inv["vendorSnapshot"], "");
    EXPECT_EQ(inv["renderPrefs"], "");
    EXPECT_EQ(inv["reverseCharge"], false);

    // Lines by sort order, then by id.
    ASSERT_EQ(inv["items"].size(), 3u);
    EXPECT_EQ(inv["items"][0]["hsnSac"], "9954");
    EXPECT_EQ(inv["items"][1]["hsnSac"], "9983");
    EXPECT_EQ(inv["items"][2]["hsnSac"], "9984");
    EXPECT_EQ(keys_of(inv["items"][0]), (std::vector<std::string>{"id", "description", "mode", "rate", "unit",
                                                                  "quantity", "amount", "sortOrder", "hsnSac"}));

    // An unknown id passes on the database's own message, while a missing id is refused as a bad
    // argument. Both texts are compared whole, so rewording either one breaks this test.
    EXPECT_EQ(err("get_invoice", {{"id", 999}}), "Query returned no rows");
    EXPECT_EQ(err("get_invoice", Json::object()),
              "invalid args `id` for command `get_invoice`: command get_invoice missing required key id");
}

// An invoice counts as unpaid through the whole of its due date. Both instants below fall on 1
// April in UTC, so a status worked out from the UTC date would answer "unpaid" twice and fail the
// second half. The record and the list are both asked because they must agree.
TEST_F(Records, OverdueFollowsTheDateInIndiaNotTheMachine) {
    const auto id = insert_invoice("INV/001", 100, "2026-04-01");
    // 18:29:59 UTC on the due date is 23:59:59 in India: still the due date.
    set_now(utc(2026, 4, 1, 18, 29, 59));
    EXPECT_EQ(ok("get_invoice", {{"id", id}})["paymentStatus"], "unpaid");
    EXPECT_EQ(ok("list_invoices")[0]["paymentStatus"], "unpaid");
    // From 18:30 UTC it is the next day in India.
    set_now(utc(2026, 4, 1, 18, 30, 0));
    EXPECT_EQ(ok("get_invoice", {{"id", id}})["paymentStatus"], "overdue");
    EXPECT_EQ(ok("list_invoices")[0]["paymentStatus"], "overdue");
}

TEST_F(Records, CancellingRefusesWhilePaymentsExist) {
    // The 250 milliseconds are there to show up in cancelledAt below as ".250".
    set_now(utc(2026, 4, 3, 9, 15, 0, 250));
    const auto id = insert_invoice("INV/001", 1000);
    // This pays 50000 of 100000 paise: a part payment is enough to block cancelling.
    const Json pay = ok("record_payment", {{"input", {{"invoiceId", id}, {"paidOn", "2026-04-02"},
                                                      {"amountPaise", 50000}, {"mode", "upi"}}}});
    EXPECT_EQ(err("cancel_invoice", {{"id", id}, {"reason", "x"}}),
              "This invoice has payments recorded. Delete them before cancelling it.");
    EXPECT_EQ(ok("get_invoice", {{"id", id}})["status"], "issued");

    ok("delete_payment", {{"id", pay["id"]}});
    // The reason is trimmed at both ends, line break included, and the space inside it stays.
    const Json cancelled = ok("cancel_invoice", {{"id", id}, {"reason", "  duplicate order \n"}});
    EXPECT_EQ(cancelled["status"], "cancelled");
    EXPECT_EQ(cancelled["cancelReason"], "duplicate order");
    EXPECT_EQ(cancelled["cancelledAt"], "2026-04-03T09:15:00.250+00:00");
    EXPECT_EQ(cancelled["updatedAt"], cancelled["cancelledAt"]);
    // Cancelling clears what is owed: the balance is 0 although the 1000 rupees were never paid,
    // and the payment status becomes "none".
    EXPECT_EQ(cancelled["paymentStatus"], "none");
    EXPECT_EQ(cancelled["balancePaise"], 0);

    // A second cancel names the stored status and keeps the first time.
    set_now(utc(2026, 4, 4));
    EXPECT_EQ(err("cancel_invoice", {{"id", id}, {"reason", ""}}),
              "Only an issued invoice can be cancelled (this one is cancelled)");
    EXPECT_EQ(ok("get_invoice", {{"id", id}})["cancelledAt"], "2026-04-03T09:15:00.250+00:00");
    // Cancelling an unknown id has its own message, unlike get_invoice, which answers "Query
    // returned no rows".
    EXPECT_EQ(err("cancel_invoice", {{"id", 999}, {"reason", ""}}), "Invoice not found");

    // A blank reason is accepted and stored as an empty text, so cancelledAt and the status, not
    // the reason, tell whether an invoice is cancelled.
    const Json blank = ok("cancel_invoice", {{"id", insert_invoice("INV/002", 5)}, {"reason", "   "}});
    EXPECT_EQ(blank["cancelReason"], "");
    EXPECT_FALSE(blank["cancelledAt"].is_null());
}

TEST_F(Records, ListsAreEmptyOnANewDatabase) {
    // An empty table gives an empty array, not null and not an error.
    EXPECT_EQ(ok("list_invoices"), Json::array());
    EXPECT_EQ(ok("list_invoice_ledger"), Json::array());
}

TEST_F(Records, ListAnswersNewestIdFirstWithPaymentSums) {
    set_now(utc(2026, 4, 10, 12));
    const auto a = insert_invoice("INV/001", 1000, "2026-04-01");
    const auto b = insert_invoice("INV/002", 500);
    const auto c = insert_invoice("INV/003", 200, "", "cancelled");
    sql([&](db::Connection& conn) {
        // The older invoice carries the later invoice date: the order stays by id.
        conn.execute("UPDATE invoices SET invoice_date = '2027-01-01' WHERE id = ?1", a);
        // In paise, invoice a gets 30000 + 20000 = 50000 paid and 1000 TDS against 100000. Invoice
        // b gets 40000 paid and 10000 TDS, together its total of 50000. The cancelled invoice c
        // gets 100.
        conn.execute("INSERT INTO payments (invoice_id, paid_on, amount_paise, tds_paise, mode, created_at) VALUES "
                     "(?1, '2026-04-05', 30000, 1000, 'cash', 'x'), (?1, '2026-04-06', 20000, 0, 'upi', 'x'), "
                     "(?2, '2026-04-06', 40000, 10000, 'upi', 'x'), (?3, '2026-04-06', 100, 0, 'upi', 'x')",
                     a, b, c);
    });
    const Json rows = ok("list_invoices");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(keys_of(rows[0]),
              (std::vector<std::string>{"id", "number", "invoiceDate", "dueDate", "clientName", "total", "status",
                                        "createdAt", "poNumber", "totalPaise", "paidPaise", "tdsPaise", "balancePaise",
                                        "paymentStatus"}));
    EXPECT_EQ(rows[0]["id"], c);
    // Being cancelled outweighs the payment row: the status is "none" and the balance 0, yet the
    // 100 paise still show in paidPaise.
    EXPECT_EQ(rows[0]["paymentStatus"], "none");
    EXPECT_EQ(rows[0]["balancePaise"], 0);
    EXPECT_EQ(rows[0]["paidPaise"], 100);
    EXPECT_EQ(rows[1]["id"], b);
    EXPECT_EQ(rows[1]["paymentStatus"], "paid");  // cash and TDS above the total
    EXPECT_EQ(rows[1]["balancePaise"], 0);
    EXPECT_EQ(rows[2]["id"], a);
    EXPECT_EQ(rows[2]["paidPaise"], 50000);
    EXPECT_EQ(rows[2]["tdsPaise"], 1000);
    // 100000 - 50000 - 1000 = 49000 paise remain open, and the due date of 1 April lies before the
    // fixed clock of 10 April, hence "overdue" despite the part payment.
    EXPECT_EQ(rows[2]["balancePaise"], 49000);
    EXPECT_EQ(rows[2]["paymentStatus"], "overdue");
}

TEST_F(Records, LedgerCodesAreDistinctTrimmedAndInLineOrder) {
    const auto a = insert_invoice("INV/001", 100);
    // Inserted out of order: the sort order decides, then the line id.
    insert_line(a, "9954", 3);
    // By sort order and then id the codes read " 998397 ", "", "998397", "\t9954", "9954".
    // Trimming, dropping the blank and keeping the first of equals leaves 998397, 9954.
    insert_line(a, " 998397 ", 0);
    insert_line(a, "", 1);
    insert_line(a, "998397", 1);
    insert_line(a, "\t9954", 2);
    const auto blank_only = insert_invoice("INV/002", 100);
    insert_line(blank_only, "  ", 0);
    // A cancelled invoice without lines still has its row in the ledger, with an empty code list.
    const auto no_lines = insert_invoice("INV/003", 100, "", "cancelled");
    sql([&](db::Connection& c) {
        // The subtotal is 12.5 paise, which rounds to 13, and the discount is 0.4 paise, which
        // rounds to 0. Subtracting in rupees first would give 0.121, or 12 paise, so these values
        // tell the two orders apart.
        c.execute("UPDATE invoices SET subtotal = 0.125, discount = 0.004, cgst_amount = 9.01, sgst_amount = 9.01, "
                  "igst_amount = 0, client_gstin = '29ABCDE1234F1Z5', place_of_supply_state_code = '29', "
                  "doc_type = 'tax_invoice', reverse_charge = 1 WHERE id = ?1",
                  a);
    });

    const Json rows = ok("list_invoice_ledger");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["id"], no_lines);
    EXPECT_EQ(rows[0]["hsnSac"], Json::array());
    EXPECT_EQ(rows[1]["id"], blank_only);
    EXPECT_EQ(rows[1]["hsnSac"], Json::array());
    const Json& row = rows[2];
    // The ledger says placeOfSupplyCode where the invoice record says placeOfSupplyStateCode; the
    // two key lists are not interchangeable.
    EXPECT_EQ(keys_of(row), (std::vector<std::string>{"id", "clientGstin", "placeOfSupplyCode", "docType", "hsnSac",
                                                      "taxablePaise", "cgstPaise", "sgstPaise", "igstPaise",
                                                      "reverseCharge"}));
    EXPECT_EQ(row["hsnSac"], Json::parse(R"(["998397","9954"])"));
    EXPECT_EQ(row["taxablePaise"], 13);  // 13 - 0, each converted on its own
    EXPECT_EQ(row["cgstPaise"], 901);
    EXPECT_EQ(row["clientGstin"], "29ABCDE1234F1Z5");
    EXPECT_EQ(row["placeOfSupplyCode"], "29");
    EXPECT_EQ(row["docType"], "tax_invoice");
    EXPECT_EQ(row["reverseCharge"], true);
}

}  // namespace
}  // namespace tovrin::test
