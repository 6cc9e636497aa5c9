/*
 * Checks the mapping of an issued invoice to an ERPNext Sales Invoice document, without a site or
 * a database. A consistent sample invoice and a set of accounts are changed one detail at a time,
 * and each test compares the resulting document or the exact refusal text. The last tests cover
 * two helpers: one makes line names unique, the other decides whether an invoice already at the
 * site is the same one.
 */
#include <gtest/gtest.h>

#include "erpnext/mapping/sales_invoice_document.hpp"

using namespace tovrin;
using namespace tovrin::erpnext;

namespace {

// The numbers agree with each other: 2.5 x 100 is 250, half of 18% on that is 22.5 per tax, and
// the total is 295. A test that edits one amount must adjust the others, or it gets the total
// mismatch instead of the refusal it wants.
Json invoice_18pc() {
    return Json::parse(R"({"number":"INV/001","status":"issued","invoiceDate":"2026-04-01","dueDate":"2026-03-01",
        "poNumber":"  ","placeOfSupplyStateCode":"","discount":0,"taxType":"cgst_sgst","taxRate":18,
        "cgstAmount":22.5,"sgstAmount":22.5,"igstAmount":0,"total":295.0,"notes":"",
        "items":[{"description":"Widget","hsnSac":"8471","mode":"rate","unit":"hour","rate":100,"quantity":2.5,"amount":250}]})");
}

// The UTGST account is left out on purpose, because a later test relies on the fallback to the
// SGST account.
StoredErpnextConfig settings() {
    StoredErpnextConfig s;
    s.company = "Acme";
    s.income_account = "Sales - AC";
    s.cgst_account = "CGST - AC";
    s.sgst_account = "SGST - AC";
    return s;
}

// Turns the exception into its text. An invoice that is wrongly accepted yields "(accepted)", so
// the comparison fails with a readable value.
std::string refusal(const SalesInvoiceInput& in) {
    try {
        map_sales_invoice(in);
    } catch (const AppError& e) {
        return e.what();
    }
    return "(accepted)";
}

}  // namespace

TEST(SalesInvoiceDocument, MirrorModeDocument) {
    Json inv = invoice_18pc();
    StoredErpnextConfig s = settings();
    SalesInvoiceInput in{&inv, " Acme Traders ", std::nullopt, {std::nullopt}, &s, "27", true, false};
    SalesInvoiceDocument d = map_sales_invoice(in);
    EXPECT_TRUE(d.newer_api);
    EXPECT_EQ(d.route, (PathSegments{"api", "v2", "document", "Sales Invoice"}));
    // Comparing the whole dump also pins what is left out: the due date before the invoice date,
    // the blank PO number and the empty notes have no keys. The 18% rate is split into two rows of
    // 9%.
    EXPECT_EQ(d.document.dump(),
              R"({"company":"Acme","customer":"Acme Traders","disable_rounded_total":1,"ignore_pricing_rule":1,)"
              R"("items":[{"conversion_factor":1,"description":"Widget","income_account":"Sales - AC","item_name":"Widget",)"
              R"("qty":2.5,"rate":100.0,"stock_uom":"Hour","uom":"Hour"}],"name":"INV/001","posting_date":"2026-04-01",)"
              R"("set_posting_time":1,"taxes":[{"account_head":"CGST - AC","charge_type":"On Net Total",)"
              R"("description":"CGST @ 9%","rate":9.0},{"account_head":"SGST - AC","charge_type":"On Net Total",)"
              R"("description":"SGST @ 9%","rate":9.0}]})");
}

TEST(SalesInvoiceDocument, UnionTerritoryRowsAndGstFields) {
    Json inv = invoice_18pc();
    StoredErpnextConfig s = settings();
    // With a naming series the document is not named after the invoice, so the remarks carry the
    // number INV/001 instead.
    s.naming_mode = NamingMode::series;
    s.naming_series = "SINV-.YY.-";
    SalesInvoiceInput in{&inv, "A", std::string("A-Billing"), {std::string(" W-1 ")}, &s, "04", true, true};
    SalesInvoiceDocument ut = map_sales_invoice(in);
    // State 04 is a union territory, so the second tax row is labelled UTGST; with no UTGST
    // account set it still books to the SGST account.
    EXPECT_EQ(ut.document["taxes"][1]["description"], "UTGST @ 9%");
    EXPECT_EQ(ut.document["taxes"][1]["account_head"], "SGST - AC");
    // The invoice's own place of supply is empty, so it comes from the state code given in the
    // input.
    EXPECT_EQ(ut.document["place_of_supply"], "04-Chandigarh");
    EXPECT_EQ(ut.document["is_reverse_charge"], 0);
    EXPECT_EQ(ut.document["remarks"], "Tovrin invoice INV/001");
    EXPECT_EQ(ut.document["customer_address"], "A-Billing");
    EXPECT_EQ(ut.document["items"][0]["item_code"], "W-1");
    EXPECT_EQ(ut.document["items"][0]["gst_hsn_code"], "8471");
    // An item code takes the place of the free item name, so the two do not appear together.
    EXPECT_EQ(ut.document["items"][0].count("item_name"), 0u);
    EXPECT_FALSE(ut.newer_api);
    // The input holds a pointer to these settings, so the next mapping sees the change without a
    // new input.
    s.utgst_account = "UTGST - AC";
    EXPECT_EQ(map_sales_invoice(in).document["taxes"][1]["account_head"], "UTGST - AC");
}

TEST(SalesInvoiceDocument, Refusals) {
    StoredErpnextConfig s = settings();
    // Builds a fresh invoice for each case, so edits do not add up. The settings are captured by
    // reference, so changes to them below apply to the later cases.
    auto with = [&](const std::function<void(Json&)>& edit) {
        Json inv = invoice_18pc();
        edit(inv);
        SalesInvoiceInput in{&inv, "A", std::nullopt, {std::nullopt, std::nullopt}, &s, "27", true, false};
        return refusal(in);
    };
    EXPECT_EQ(with([](Json& i) { i["status"] = "cancelled"; }),
              "Invoice INV/001 is cancelled; only issued invoices are sent to ERPNext.");
    // 250 + 22.5 + 22.5 is 295.00, so a difference of a single paisa is enough to refuse.
    EXPECT_EQ(with([](Json& i) { i["total"] = 295.01; }),
              "Invoice INV/001: the recomputed total (295.00) differs from the stored value (295.01); it was not sent to "
              "ERPNext.");
    // The amounts are kept consistent so that the quantity check is what refuses: 1.0005 x 100 is
    // 100.05, 9% of it rounds to 9.00, and the total is 118.05.
    EXPECT_EQ(with([](Json& i) {
                  i["items"][0]["quantity"] = 1.0005;
                  i["items"][0]["amount"] = 100.05;
                  i["cgstAmount"] = 9.0;
                  i["sgstAmount"] = 9.0;
                  i["total"] = 118.05;
              }),
              "Line 1: quantity 1.0005 has more than 3 decimals, which ERPNext would round");
    EXPECT_EQ(with([](Json& i) { i["taxType"] = "vat"; }), "Unknown tax type \"vat\"");
    // The amounts are zeroed as well, so the totals agree and the empty list is the reason for the
    // refusal.
    EXPECT_EQ(with([](Json& i) { i["items"] = Json::array(); i["cgstAmount"] = 0; i["sgstAmount"] = 0; i["total"] = 0; }),
              "Invoice INV/001 has no lines.");
    s.income_account = "";
    EXPECT_EQ(with([](Json&) {}),
              "Line 1 has no ERPNext item code, so an income account is required in the ERPNext settings.");
    // The income account is filled again so the mapping gets as far as the tax accounts, where a
    // single space counts as not set.
    s.income_account = "Sales";
    s.sgst_account = " ";
    EXPECT_EQ(with([](Json&) {}), "The SGST account is not set in the ERPNext settings.");
}

TEST(SalesInvoiceDocument, UniqueLineNames) {
    Json lines = Json::parse(R"([{"description":"Widget"},{"description":"widget"},{"description":" Widget "},
                                  {"description":""},{"description":"Two\nlines"},{"description":"two\nLINES"}])");
    // Names are compared trimmed and without regard to case, but each keeps its own spelling. The
    // suffix counts up, a blank description is named by its position, and in a text of several
    // lines the suffix goes on the first.
    EXPECT_EQ(unique_item_names(lines),
              (std::vector<std::string>{"Widget", "widget (2)", "Widget (3)", "Item 4", "Two\nlines", "two (2)\nLINES"}));
}

TEST(SalesInvoiceDocument, ExistingInvoiceComparison) {
    Json inv = Json::parse(R"({"number":"INV/001","total":1180.0})");
    // The site's total arrives as padded text here and still has to compare equal to the number
    // 1180.0.
    auto match = check_existing_invoice("INV/001", Json::parse(R"({"docstatus":1,"grand_total":" 1180.00 "})"), inv);
    ASSERT_TRUE(std::holds_alternative<ExistingInvoiceMatch>(match));
    EXPECT_EQ(std::get<ExistingInvoiceMatch>(match).docstatus, 1);
    // Off by 0.05: still a conflict, but the message adds a hint about rounding. The next case is
    // off by 1.00 and must not give that hint.
    auto near = check_existing_invoice("INV/001", Json::parse(R"({"grand_total":1180.05})"), inv);
    ASSERT_TRUE(std::holds_alternative<ErpError>(near));
    EXPECT_EQ(std::get<ErpError>(near).kind, ErpErrorKind::conflict);
    EXPECT_NE(std::get<ErpError>(near).message.find("Commercial Rounding"), std::string::npos);
    auto far = check_existing_invoice("INV/001", Json::parse(R"({"grand_total":1181})"), inv);
    EXPECT_EQ(std::get<ErpError>(far).message.find("Commercial Rounding"), std::string::npos);
    EXPECT_EQ(std::get<ErpError>(far).message.rfind("ERPNext has INV/001 for invoice INV/001, but its total is 1181.00 and "
                                                    "Tovrin's is 1180.00.", 0), 0u);
    // The total matches here, so it is the cancelled state (docstatus 2) alone that causes the
    // refusal.
    auto cancelled = check_existing_invoice("X", Json::parse(R"({"docstatus":2,"grand_total":1180})"), inv);
    EXPECT_EQ(std::get<ErpError>(cancelled).message,
              "ERPNext already has X for invoice INV/001, but it was cancelled there. Resolve it in ERPNext first.");
    // A total that cannot be read is refused rather than taken as a match.
    auto unreadable = check_existing_invoice("X", Json::parse(R"({"grand_total":"n/a"})"), inv);
    EXPECT_EQ(std::get<ErpError>(unreadable).message,
              "ERPNext already has X for invoice INV/001, but its total could not be read to compare.");
}
