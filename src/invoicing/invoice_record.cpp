/*
 * Builds the full invoice record in three reads: the invoice row, its lines, then the sums of its
 * payments. The row mapper fills a JSON object, and the payment position worked out from the
 * stored total, status and due date is appended to that same object. Nothing here writes to the
 * database or opens a transaction, so a caller inside one sees its own uncommitted rows.
 */
#include "invoicing/invoice_record.hpp"

#include "invoicing/payment_status.hpp"
#include "gst/money.hpp"
#include "util/clock.hpp"

namespace tovrin::invoice {

namespace {

// The 37 stored columns, in the record's key order.
constexpr const char* kInvoiceSelect =
    "SELECT id, number, series_id, invoice_date, due_date, client_id, client_name, client_address, client_gstin, "
    "po_number, place_of_supply_state_code, subtotal, discount, tax_type, tax_rate, cgst_amount, sgst_amount, "
    "igst_amount, total, amount_in_words, bank_account_id, bank_snapshot, signature_path, notes, status, created_at, "
    "updated_at, doc_type, reverse_charge, COALESCE(vendor_snapshot, ''), snapshot_origin, cancelled_at, "
    "cancel_reason, archived_pdf_sha256, COALESCE(render_prefs, ''), archived_fingerprint, archived_at "
    "FROM invoices WHERE id = ?1";

// The id breaks ties between lines with equal sort_order, so the lines come back in the same order
// on each read.
constexpr const char* kItemsSelect =
    "SELECT id, description, mode, rate, unit, quantity, amount, sort_order, hsn_sac FROM invoice_items "
    "WHERE invoice_id = ?1 ORDER BY sort_order ASC, id ASC";

// SUM over no rows is NULL in SQL; COALESCE turns that into 0, so an invoice without payments
// still yields two integers.
constexpr const char* kPaymentSums =
    "SELECT COALESCE(SUM(amount_paise), 0), COALESCE(SUM(tds_paise), 0) FROM payments WHERE invoice_id = ?1";

// An absent value becomes JSON null, which keeps the key present in the record.
template <typename T>
Json optional_json(const std::optional<T>& v) {
    return v ? Json(*v) : Json(nullptr);
}

// Reads by position: index n here is the n-th column of kInvoiceSelect counted from 0, so a column
// added or moved there must be moved here too. The order of the assignments is the key order of
// the record.
Json read_invoice_row(const db::Row& r) {
    Json j = Json::object();
    j["id"] = r.i64(0);
    j["number"] = r.text(1);
    j["seriesId"] = optional_json(r.opt_i64(2));
    j["invoiceDate"] = r.text(3);
    j["dueDate"] = r.text(4);
    j["clientId"] = optional_json(r.opt_i64(5));
    j["clientName"] = r.text(6);
    j["clientAddress"] = r.text(7);
    j["clientGstin"] = r.text(8);
    j["poNumber"] = r.text(9);
    j["placeOfSupplyStateCode"] = r.text(10);
    j["subtotal"] = r.real(11);
    j["discount"] = r.real(12);
    j["taxType"] = r.text(13);
    j["taxRate"] = r.real(14);
    j["cgstAmount"] = r.real(15);
    j["sgstAmount"] = r.real(16);
    j["igstAmount"] = r.real(17);
    j["total"] = r.real(18);
    j["amountInWords"] = r.text(19);
    j["bankAccountId"] = optional_json(r.opt_i64(20));
    j["bankSnapshot"] = r.text(21);
    j["signaturePath"] = optional_json(r.opt_text(22));
    j["notes"] = r.text(23);
    j["status"] = r.text(24);
    j["createdAt"] = r.text(25);
    j["updatedAt"] = r.text(26);
    j["docType"] = r.text(27);
    j["reverseCharge"] = r.boolean(28);
    j["vendorSnapshot"] = r.text(29);
    j["snapshotOrigin"] = r.text(30);
    j["cancelledAt"] = optional_json(r.opt_text(31));
    j["cancelReason"] = r.text(32);
    j["archivedPdfSha256"] = optional_json(r.opt_text(33));
    j["renderPrefs"] = r.text(34);
    j["archivedFingerprint"] = optional_json(r.opt_text(35));
    j["archivedAt"] = optional_json(r.opt_text(36));
    return j;
}

}  // namespace

Json read_invoice_item_row(const db::Row& r) {
    Json j = Json::object();
    j["id"] = r.i64(0);
    j["description"] = r.text(1);
    j["mode"] = r.text(2);
    j["rate"] = r.real(3);
    j["unit"] = r.text(4);
    j["quantity"] = r.real(5);
    j["amount"] = r.real(6);
    j["sortOrder"] = r.i64(7);
    j["hsnSac"] = r.text(8);
    return j;
}

// The invoice row is read first, so an unknown id fails before the lines and payments are queried.
Json load_invoice(db::Connection& c, std::int64_t id, const std::string& today) {
    Json inv = c.query_row(kInvoiceSelect, read_invoice_row, id);

    Json items = Json::array();
    {
        db::Statement st = c.prepare(kItemsSelect);
        st.bind(1, id);
        while (st.step()) items.push_back(read_invoice_item_row(st.row()));
    }

    auto [paid, tds] = c.query_row(
        kPaymentSums, [](const db::Row& r) { return std::pair{r.i64(0), r.i64(1)}; }, id);

    // The row holds the total in rupees as a real, while payments are whole paise; the total is
    // converted once and the same figure is both judged and returned as totalPaise.
    const std::int64_t total_paise = gst::rupees_to_paise(inv["total"].get<double>());
    // The status and due date are passed as references into inv, so this call has to come before
    // new keys are added to inv, which could move its stored values.
    PaymentSummary s = payment_status(inv["status"].get_ref<const std::string&>(), total_paise, paid, tds,
                                      inv["dueDate"].get_ref<const std::string&>(), today);

    inv["items"] = std::move(items);
    inv["paidPaise"] = s.paid_paise;
    inv["tdsPaise"] = s.tds_paise;
    inv["balancePaise"] = s.balance_paise;
    inv["paymentStatus"] = s.status;
    inv["totalPaise"] = total_paise;
    return inv;
}

// Takes the date once here, so the whole record is judged against one day.
Json load_invoice(db::Connection& c, std::int64_t id) { return load_invoice(c, id, today_india()); }

}  // namespace tovrin::invoice
