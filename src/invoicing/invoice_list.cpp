/*
 * Builds two JSON arrays of invoices, newest id first, as text written row by row. The list joins
 * each invoice with its payment sums through a map and lets payment_status work out the balance
 * and state. The ledger instead walks sorted invoice lines alongside the invoice rows, collecting
 * each invoice's codes without a query per invoice. Amounts are converted from rupees to whole
 * paise, and the sums and differences made here stop at the 64-bit limits instead of overflowing.
 */
#include "invoicing/invoice_list.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

#include "invoicing/payment_status.hpp"
#include "gst/money.hpp"
#include "util/clock.hpp"
#include "util/json_text_writer.hpp"
#include "util/text.hpp"

namespace tovrin::invoice {

namespace {

// Payments are summed in one pass over the payments table, then matched to the invoices by id:
// two statements whatever the number of invoices, and no index look-up per invoice.
constexpr const char* kPaymentSumsQuery = "SELECT invoice_id, amount_paise, tds_paise FROM payments";

// Columns are read by position in list_invoices, 0 to 8, so a change of order here must be made
// there too.
constexpr const char* kListQuery =
    "SELECT id, number, invoice_date, due_date, client_name, total, status, created_at, po_number "
    "FROM invoices ORDER BY id DESC";

// All lines at once, in table order; sorted into line order here.
constexpr const char* kLedgerLinesQuery = "SELECT invoice_id, sort_order, id, hsn_sac FROM invoice_items";

// The descending id order is required: list_invoice_ledger matches these rows against lines sorted
// the same way.
constexpr const char* kLedgerQuery =
    "SELECT id, client_gstin, place_of_supply_state_code, doc_type, subtotal, discount, cgst_amount, sgst_amount, "
    "igst_amount, reverse_charge FROM invoices ORDER BY id DESC";

struct Sums {
    std::int64_t paid = 0;
    std::int64_t tds = 0;
};

// An addition overflows only when both signs agree, so the sign of b tells which limit was passed:
// the maximum plus 1 stays at the maximum.
std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    if (!__builtin_add_overflow(a, b, &out)) return out;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

// Here overflow needs opposite signs, so a negative b means the result ran past the top: the
// maximum minus -1 stays at the maximum.
std::int64_t saturating_sub(std::int64_t a, std::int64_t b) {
    std::int64_t out = 0;
    if (!__builtin_sub_overflow(a, b, &out)) return out;
    return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

std::unordered_map<std::int64_t, Sums> payment_sums(db::Connection& c) {
    std::unordered_map<std::int64_t, Sums> sums;
    db::Statement st = c.prepare(kPaymentSumsQuery);
    while (st.step()) {
        db::Row r = st.row();
        // The first payment of an invoice creates its entry with both sums at zero.
        Sums& s = sums[r.i64(0)];
        s.paid = saturating_add(s.paid, r.i64(1));
        s.tds = saturating_add(s.tds, r.i64(2));
    }
    return sums;
}

struct LedgerLine {
    std::int64_t invoice_id;
    std::int64_t sort_order;
    std::int64_t id;
    std::string code;  // trimmed
};

// Lines newest invoice first (the ledger's order), each invoice's lines in line order.
std::vector<LedgerLine> ledger_lines(db::Connection& c) {
    std::vector<LedgerLine> lines;
    db::Statement st = c.prepare(kLedgerLinesQuery);
    while (st.step()) {
        db::Row r = st.row();
        lines.push_back({r.i64(0), r.i64(1), r.i64(2), trim(r.text(3))});
    }
    std::sort(lines.begin(), lines.end(), [](const LedgerLine& a, const LedgerLine& b) {
        if (a.invoice_id != b.invoice_id) return a.invoice_id > b.invoice_id;
        if (a.sort_order != b.sort_order) return a.sort_order < b.sort_order;
        // The id settles equal sort_order values, so the order of the codes does not vary between
        // calls.
        return a.id < b.id;
    });
    return lines;
}

}  // namespace

std::string list_invoices(db::Connection& c, const std::string& today) {
    const auto sums = payment_sums(c);
    JsonTextWriter out;
    out.begin_array();
    db::Statement st = c.prepare(kListQuery);
    while (st.step()) {
        db::Row r = st.row();
        const std::int64_t id = r.i64(0);
        const double total = r.real(5);
        const std::string status = r.text(6);
        const std::string due_date = r.text(3);
        const std::int64_t total_paise = gst::rupees_to_paise(total);
        Sums paid;
        // An invoice without payments has no entry in the map and keeps the zero sums.
        if (auto it = sums.find(id); it != sums.end()) paid = it->second;
        const PaymentSummary s = payment_status(status, total_paise, paid.paid, paid.tds, due_date, today);
        out.begin_object()
            .field("id", id)
            .field("number", r.text(1))
            .field("invoiceDate", r.text(2))
            .field("dueDate", due_date)
            .field("clientName", r.text(4))
            .field("total", total)
            .field("status", status)
            .field("createdAt", r.text(7))
            .field("poNumber", r.text(8))
            .field("totalPaise", total_paise)
            .field("paidPaise", s.paid_paise)
            .field("tdsPaise", s.tds_paise)
            .field("balancePaise", s.balance_paise)
            .field("paymentStatus", s.status)
            .end_object();
    }
    out.end_array();
    return out.take();
}

std::string list_invoice_ledger(db::Connection& c) {
    const std::vector<LedgerLine> lines = ledger_lines(c);
    // Kept outside the row loop, since it only moves forward: all lines are passed over once for
    // the whole ledger.
    auto line = lines.begin();

    JsonTextWriter out;
    out.begin_array();
    db::Statement st = c.prepare(kLedgerQuery);
    while (st.step()) {
        db::Row r = st.row();
        const std::int64_t id = r.i64(0);
        out.begin_object()
            .field("id", id)
            .field("clientGstin", r.text(1))
            .field("placeOfSupplyCode", r.text(2))
            .field("docType", r.text(3));
        // Both walk the invoice ids downwards: skip lines of invoices that have no row, then
        // take this invoice's distinct non-empty codes in line order.
        while (line != lines.end() && line->invoice_id > id) ++line;
        // The views point into lines, which must stay unchanged until the codes are written.
        std::vector<std::string_view> codes;
        for (; line != lines.end() && line->invoice_id == id; ++line) {
            // Codes "A", "", "A", "B" give ["A", "B"]. The linear search runs over the codes of
            // one invoice only.
            if (!line->code.empty() && std::find(codes.begin(), codes.end(), line->code) == codes.end()) {
                codes.push_back(line->code);
            }
        }
        out.key("hsnSac").begin_array();
        for (auto code : codes) out.value(code);
        // The taxable amount is subtracted in paise, not in floating-point rupees: 1000.00 less
        // 50.25 is 100000 - 5025 = 94975. An invoice without codes still gets an empty array.
        out.end_array()
            .field("taxablePaise", saturating_sub(gst::rupees_to_paise(r.real(4)), gst::rupees_to_paise(r.real(5))))
            .field("cgstPaise", gst::rupees_to_paise(r.real(6)))
            .field("sgstPaise", gst::rupees_to_paise(r.real(7)))
            .field("igstPaise", gst::rupees_to_paise(r.real(8)))
            .field("reverseCharge", r.boolean(9))
            .end_object();
    }
    out.end_array();
    return out.take();
}

}  // namespace tovrin::invoice
