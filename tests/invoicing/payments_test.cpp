/*
 * Runs the payment commands through the database fixture with JSON arguments, the way a caller
 * would, and reads the effects back with get_invoice, list_payments and row counts. Each test
 * inserts its own invoices first, then records payments against the returned id. Invoice totals
 * are given to insert_invoice in rupees while payments are in paise, so a total of 1000 leaves
 * room for 100000 paise. Where a result depends on the current date or time, the test sets the
 * clock before the first command.
 */
#include <gtest/gtest.h>

#include "invoicing/invoice_fixture.hpp"

namespace tovrin::test {
namespace {

using Payments = InvoiceDb;

// Wraps the fields in the "input" object that record_payment expects. The defaults form an
// acceptable payment, so a test can spoil one field and know which check answered.
Json payment(std::int64_t invoice, std::int64_t cash, std::int64_t tds = 0, const std::string& paid_on = "2026-04-02",
             const std::string& mode = "bank_transfer") {
    return {{"input",
             {{"invoiceId", invoice}, {"paidOn", paid_on}, {"amountPaise", cash}, {"tdsPaise", tds}, {"mode", mode}}}};
}

TEST_F(Payments, RefusalsComeInTheirOrderAndWriteNothing) {
    const auto id = insert_invoice("INV/001", 1000);
    struct Case {
        Json args;
        const char* message;
    };
    // Rows that break two rules show which check comes first: -1 cash with an oversized TDS
    // reports the negative amount. The mode is matched exactly, so " upi" is refused with its
    // space quoted back. In the last row 50000 + 50001 = 100001 paise, one more than the 100000
    // outstanding.
    const Case cases[] = {
        {payment(id, 100, 0, "2026-02-30"), "Payment date must be a date like 2026-04-01"},
        {payment(id, 100, 0, "01-04-2026"), "Payment date must be a date like 2026-04-01"},
        {payment(id, 100, 0, "2026-04-02", "UPI"), "Unknown payment mode \"UPI\""},
        {payment(id, 100, 0, "2026-04-02", " upi"), "Unknown payment mode \" upi\""},
        {payment(id, -1, 100'000'000'001), "Amounts cannot be negative"},
        {payment(id, 100'000'000'001, 0), "That amount is too large"},
        {payment(id, 0, 0), "Enter an amount received or TDS deducted"},
        {payment(999, 100), "Invoice not found"},
        {payment(id, 50'000, 50'001), "This payment of \u20b91000.01 (cash plus TDS) is more than the outstanding "
                                      "balance of \u20b91000.00"},
    };
    for (const auto& c : cases) EXPECT_EQ(err("record_payment", c.args), c.message) << c.args.dump();
    // Counted once after the whole table, so a row left behind by any one of the refusals fails
    // here.
    EXPECT_EQ(count("payments"), 0);

    // A missing field is refused while the arguments are being read, with a different kind of
    // message from the checks above. tdsPaise is absent too, but the message names amountPaise.
    EXPECT_EQ(err("record_payment", {{"input", {{"invoiceId", id}, {"paidOn", "2026-04-02"}, {"mode", "upi"}}}}),
              "invalid args `input` for command `record_payment`: missing field `amountPaise`");
}

TEST_F(Payments, OverpaymentNamesBothAmounts) {
    const auto id = insert_invoice("INV/001", 1000);
    ok("record_payment", payment(id, 60000));
    // 100000 - 60000 leaves 40000 paise, so 40001 is the smallest payment that must be refused.
    EXPECT_EQ(err("record_payment", payment(id, 40001)),
              "This payment of \u20b9400.01 (cash plus TDS) is more than the outstanding balance of \u20b9400.00");
    // Cash and TDS count together: 39000 + 1000 is exactly the 40000 left, which the limit allows.
    const Json last = ok("record_payment", payment(id, 39000, 1000));
    EXPECT_EQ(last["tdsPaise"], 1000);
    EXPECT_EQ(ok("get_invoice", {{"id", id}})["paymentStatus"], "paid");
    // A paid invoice gets the balance message, not one about its state, since it still counts as
    // issued.
    EXPECT_EQ(err("record_payment", payment(id, 0, 5)),
              "This payment of \u20b90.05 (cash plus TDS) is more than the outstanding balance of \u20b90.00");
}

TEST_F(Payments, TdsOnlySettlesAnInvoice) {
    // The due date of 1 April is past only relative to this clock, so it is set before the status
    // is first read.
    set_now(utc(2026, 4, 2, 8));
    const auto id = insert_invoice("INV/001", 5, "2026-04-01");
    EXPECT_EQ(ok("get_invoice", {{"id", id}})["paymentStatus"], "overdue");
    ok("record_payment", payment(id, 0, 200));
    // 200 of 500 paise has arrived, yet a passed due date outranks partial payment.
    EXPECT_EQ(ok("get_invoice", {{"id", id}})["paymentStatus"], "overdue");
    EXPECT_EQ(ok("get_invoice", {{"id", id}})["balancePaise"], 300);
    ok("record_payment", payment(id, 0, 300));
    const Json inv = ok("get_invoice", {{"id", id}});
    EXPECT_EQ(inv["paymentStatus"], "paid");
    // TDS reduces the balance but stays out of paidPaise, which counts cash alone.
    EXPECT_EQ(inv["paidPaise"], 0);
    EXPECT_EQ(inv["tdsPaise"], 500);
    EXPECT_EQ(inv["balancePaise"], 0);
}

TEST_F(Payments, CancelledAndZeroTotalInvoices) {
    const auto cancelled = insert_invoice("INV/001", 1000, "", "cancelled");
    // 100 paise would fit a total of 1000 rupees, so it is the invoice's state that causes the
    // refusal.
    EXPECT_EQ(err("record_payment", payment(cancelled, 100)),
              "Payments can only be recorded on an issued invoice (this one is cancelled)");

    // The due date is years past, but with nothing owed the invoice reads as unpaid, not overdue.
    const auto zero = insert_invoice("INV/002", 0, "2020-01-01");
    const Json inv = ok("get_invoice", {{"id", zero}});
    EXPECT_EQ(inv["paymentStatus"], "unpaid");
    EXPECT_EQ(inv["balancePaise"], 0);
    EXPECT_EQ(err("record_payment", payment(zero, 1)),
              "This payment of \u20b90.01 (cash plus TDS) is more than the outstanding balance of \u20b90.00");
    EXPECT_EQ(count("payments"), 0);
}

TEST_F(Payments, StoredTrimmedListedOldestFirstAndDeletedOnce) {
    // Fixes the clock so that createdAt can be compared as an exact string below.
    set_now(utc(2026, 4, 3, 11, 0, 0));
    const auto id = insert_invoice("INV/001", 1000);
    Json args = payment(id, 100, 0, " 2026-04-02 ", "cheque");
    args["input"]["reference"] = "  CHQ 1 ";
    args["input"]["notes"] = "\tfirst\n";
    // An unrecognised key is ignored: the call succeeds and the key is absent from the result.
    args["input"]["unknownKey"] = true;
    const Json first = ok("record_payment", args);
    // Both sides pass through dump(), so layout cannot differ and an extra, missing or differently
    // typed field shows up. The id of 1 holds because this is the first payment in the test's
    // database.
    EXPECT_EQ(first.dump(), Json::parse(R"({"id":1,"invoiceId":)" + std::to_string(id) +
                                        R"(,"paidOn":"2026-04-02","amountPaise":100,"tdsPaise":0,"mode":"cheque",)"
                                        R"("reference":"CHQ 1","notes":"first","createdAt":"2026-04-03T11:00:00+00:00",)"
                                        R"("erpnextPaymentEntry":null})")
                                .dump());
    // Recorded after the first payment but dated a day earlier, so it must be listed ahead of it.
    // The third shares the first one's date and has to follow it, which pins the order of ties.
    const Json second = ok("record_payment", payment(id, 200, 0, "2026-04-01"));
    const Json third = ok("record_payment", payment(id, 300, 0, "2026-04-02"));
    sql([&](db::Connection& c) {
        // Written by SQL because the payment input has no such field here. A reference made of
        // spaces must be listed as null, while real text comes back as it is.
        c.execute("UPDATE payments SET erpnext_payment_entry = '  ' WHERE id = ?1", first["id"].get<std::int64_t>());
        c.execute("UPDATE payments SET erpnext_payment_entry = 'ACC-PAY-1' WHERE id = ?1", third["id"].get<std::int64_t>());
    });

    const Json list = ok("list_payments", {{"invoiceId", id}});
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]["id"], second["id"]);
    EXPECT_EQ(list[1]["id"], first["id"].get<std::int64_t>());
    EXPECT_TRUE(list[1]["erpnextPaymentEntry"].is_null());
    EXPECT_EQ(list[2]["id"], third["id"].get<std::int64_t>());
    EXPECT_EQ(list[2]["erpnextPaymentEntry"], "ACC-PAY-1");
    EXPECT_EQ(ok("list_payments", {{"invoiceId", 999}}), Json::array());

    EXPECT_EQ(ok("delete_payment", {{"id", first["id"]}}), nullptr);
    EXPECT_EQ(err("delete_payment", {{"id", first["id"]}}), "Payment not found");
}

}  // namespace
}  // namespace tovrin::test
