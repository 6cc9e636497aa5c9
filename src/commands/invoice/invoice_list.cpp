/*
 * Builds two JSON views of the stored invoices, newest id first: a list with each invoice's
 * payment standing, and a ledger with tax amounts in paise and the distinct codes of its lines.
 * The list gets its payment sums from one joined query and works out balance and status against a
 * day given by the caller. The ledger first gathers the codes of all lines by invoice id, then
 * walks the invoices and hands over the matching codes. Both work on a connection supplied by the
 * caller, which the commands at the end obtain.
 */
#include "commands/invoice/invoice_list.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

#include "app/command_layer.hpp"
#include "commands/invoice/invoice_record.hpp"
#include "commands/invoice/payment_status.hpp"
#include "gst/money.hpp"
#include "util/clock.hpp"
#include "util/text.hpp"

namespace tovrin::invoice {

namespace {

// Payments are summed once per invoice inside the query, not per row.
constexpr const char* kListQuery =
    "SELECT i.id, i.number, i.invoice_date, i.due_date, i.client_name, i.total, i.status, i.created_at, i.po_number, "
    "COALESCE(p.paid, 0), COALESCE(p.tds, 0) "
    "FROM invoices i "
    "LEFT JOIN (SELECT invoice_id, SUM(amount_paise) AS paid, SUM(tds_paise) AS tds FROM payments GROUP BY invoice_id) p "
    "ON p.invoice_id = i.id "
    "ORDER BY i.id DESC";

// Sorted by line position, with the id breaking ties, because the ledger keeps codes in the order
// it first meets them.
constexpr const char* kLedgerCodesQuery =
    "SELECT invoice_id, hsn_sac FROM invoice_items ORDER BY invoice_id, sort_order, id";

// list_invoice_ledger reads these columns by position, 0 for id up to 9 for reverse_charge, so a
// new column belongs at the end.
constexpr const char* kLedgerQuery =
    "SELECT id, client_gstin, place_of_supply_state_code, doc_type, subtotal, discount, cgst_amount, sgst_amount, "
    "igst_amount, reverse_charge FROM invoices ORDER BY id DESC";

// Subtracts without signed overflow, which is undefined behaviour in C++; a result out of range is
// held at the nearest limit.
std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    if (!__builtin_sub_overflow(a, b, &out)) return out;
    // Subtracting a negative can only overflow upwards, and subtracting a positive only downwards:
    // max - (-1) gives max, min - 1 gives min.
    return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

// Turns one kListQuery row into JSON. Columns 9 and 10 are the summed payments and TDS, which the
// query sets to 0 for an invoice without payments.
Json read_invoice_list_row(const db::Row& r, const std::string& today) {
    Json j = Json::object();
    j["id"] = r.i64(0);
    j["number"] = r.text(1);
    j["invoiceDate"] = r.text(2);
    j["dueDate"] = r.text(3);
    j["clientName"] = r.text(4);
    const double total = r.real(5);
    j["total"] = total;
    j["status"] = r.text(6);
    j["createdAt"] = r.text(7);
    j["poNumber"] = r.text(8);
    const std::int64_t total_paise = gst::rupees_to_paise(total);
    // The references into j are used only during this call. The keys below are added after it
    // returns, since growing the object could invalidate them.
    PaymentSummary s = payment_status(j["status"].get_ref<const std::string&>(), total_paise, r.i64(9), r.i64(10),
                                      j["dueDate"].get_ref<const std::string&>(), today);
    j["totalPaise"] = total_paise;
    j["paidPaise"] = s.paid_paise;
    j["tdsPaise"] = s.tds_paise;
    j["balancePaise"] = s.balance_paise;
    j["paymentStatus"] = std::move(s.status);
    return j;
}

}  // namespace

// The day comes in as an argument, so all rows are judged against the same date even if midnight
// passes during the loop.
Json list_invoices(db::Connection& c, const std::string& today) {
    Json rows = Json::array();
    db::Statement st = c.prepare(kListQuery);
    while (st.step()) rows.push_back(read_invoice_list_row(st.row(), today));
    return rows;
}

Json list_invoice_ledger(db::Connection& c) {
    // Distinct, non-empty codes per invoice in line order, from one pass over all lines.
    std::unordered_map<std::int64_t, std::vector<std::string>> codes;
    {
        db::Statement st = c.prepare(kLedgerCodesQuery);
        while (st.step()) {
            db::Row r = st.row();
            auto& list = codes[r.i64(0)];
            std::string code = trim(r.text(1));
            // Compared after trimming, so lines with "9983", " 9983", "" and "8471" give the two
            // codes 9983 and 8471. The linear search keeps first-seen order.
            if (!code.empty() && std::find(list.begin(), list.end(), code) == list.end()) {
                list.push_back(std::move(code));
            }
        }
    }

    Json rows = Json::array();
    db::Statement st = c.prepare(kLedgerQuery);
    while (st.step()) {
        db::Row r = st.row();
        const std::int64_t id = r.i64(0);
        Json j = Json::object();
        j["id"] = id;
        j["clientGstin"] = r.text(1);
        j["placeOfSupplyCode"] = r.text(2);
        j["docType"] = r.text(3);
        Json hsn = Json::array();
        // An invoice without usable codes gets an empty array, not null.
        if (auto it = codes.find(id); it != codes.end()) {
            // Moving the strings out is fine because an invoice id occurs once in the outer query;
            // the emptied entry is then erased.
            for (auto& code : it->second) hsn.push_back(std::move(code));
            codes.erase(it);
        }
        j["hsnSac"] = std::move(hsn);
        // Each amount is converted to whole paise before subtracting, so no floating-point
        // difference is taken: 1000.00 less 100.00 is 100000 - 10000 = 90000.
        j["taxablePaise"] = saturating_sub(gst::rupees_to_paise(r.real(4)), gst::rupees_to_paise(r.real(5)));
        j["cgstPaise"] = gst::rupees_to_paise(r.real(6));
        j["sgstPaise"] = gst::rupees_to_paise(r.real(7));
        j["igstPaise"] = gst::rupees_to_paise(r.real(8));
        j["reverseCharge"] = r.boolean(9);
        rows.push_back(std::move(j));
    }
    return rows;
}

TOVRIN_COMMAND("list_invoices", [](CommandContext& ctx) -> Answer {
    return ctx.state().db.with([&](db::Connection& c) { return list_invoices(c, today_india()); });
});

TOVRIN_COMMAND("list_invoice_ledger",
               [](CommandContext& ctx) -> Answer { return ctx.state().db.with(list_invoice_ledger); });

}  // namespace tovrin::invoice
