/*
 * Sends one recorded payment to ERPNext as a submitted Payment Entry and stores the entry's name
 * on the payment row. push_payment reads its local data under one hold of the database lock,
 * applies the gates, then looks for an entry left by an earlier send. If there is none, it asks
 * ERPNext for a draft, has prepare_payment_entry edit it and posts the result. Both paths end in
 * save_payment_entry_name, which takes the lock afresh, so the lock is not held during a request.
 */
#include "erpnext/push/payment_push.hpp"

#include <fmt/format.h>

#include "erpnext/config/erpnext_config.hpp"
#include "erpnext/push/sync_record.hpp"
#include "erpnext/client/erp_request.hpp"
#include "erpnext/mapping/amount_text.hpp"
#include "util/text.hpp"

namespace tovrin::erpnext {

namespace {

// Carries an amount from Json to SortedJson: text stays text, and anything else is read as a
// double.
SortedJson paise_number(std::int64_t paise) {
    Json v = paise_json_number(paise);
    return v.is_string() ? SortedJson(v.get<std::string>()) : SortedJson(v.get<double>());
}

// Starts as a failure with each key present, so callers find null rather than a missing key;
// failed and succeeded then overwrite what differs.
Json result(std::int64_t payment_id, std::int64_t invoice_id) {
    Json r = Json::object();
    r["paymentId"] = payment_id;
    r["invoiceId"] = invoice_id;
    r["ok"] = false;
    r["entryName"] = nullptr;
    r["alreadySynced"] = false;
    r["error"] = nullptr;
    r["errorKind"] = nullptr;
    return r;
}

Json failed(std::int64_t payment_id, std::int64_t invoice_id, const std::string& message, ErpErrorKind kind) {
    Json r = result(payment_id, invoice_id);
    r["error"] = message;
    serialize_error_kind(r, kind);
    return r;
}

Json fail_with_context(std::int64_t payment_id, std::int64_t invoice_id, std::string_view action, const ErpError& e) {
    return failed(payment_id, invoice_id, erp_error_with_context(action, e), e.kind);
}

Json succeeded(std::int64_t payment_id, std::int64_t invoice_id, const std::string& entry, bool already) {
    Json r = result(payment_id, invoice_id);
    r["ok"] = true;
    r["entryName"] = entry;
    r["alreadySynced"] = already;
    return r;
}

// What the local reads collect before the first request. `entry` stays unset when the stored name
// is null or blank.
struct LocalPayment {
    std::int64_t invoice_id = 0;
    std::string paid_on;
    std::int64_t amount_paise = 0;
    std::int64_t tds_paise = 0;
    std::string reference;
    std::optional<std::string> entry;
    std::string invoice_number;
    std::optional<SyncRecord> sync;
    StoredErpnextConfig settings;
};

// Wording is applied once: errors caught inside the lock callback are worded there, and the outer
// handlers reword only a text that still equals kPoisonedLock.
std::string busy_or_state_text(const std::string& text) {
    if (text == kPoisonedLock) return fmt::format("The database is busy: {}", text);
    return fmt::format("Could not read or save the sync state: {}", text);
}

}  // namespace

// Both written to the entry and used as the search key for it. Changing the wording would hide
// entries sent earlier, and those payments could be booked twice. Payment 12 of invoice A/7 gives
// "Tovrin payment 12 for invoice A/7".
std::string payment_remarks(const PaymentFacts& f) {
    return fmt::format("Tovrin payment {} for invoice {}", f.payment_id, f.invoice_number);
}

std::variant<SortedJson, std::string> prepare_payment_entry(const Json& draft, const PaymentFacts& f) {
    if (!draft.is_object()) return std::string("ERPNext returned an unexpected payment draft.");
    // The draft goes back as ERPNext sent it, in its own key order for members we do not touch.
    SortedJson doc = SortedJson::parse(draft.dump());
    // Drops top-level keys that start with two underscores; nested rows keep theirs. erase returns
    // the next position, so only the other branch advances.
    for (auto it = doc.begin(); it != doc.end();) {
        if (it.key().size() >= 2 && it.key().rfind("__", 0) == 0) {
            it = doc.erase(it);
        } else {
            ++it;
        }
    }
    const std::string reference = trim(f.reference);
    doc["doctype"] = "Payment Entry";
    doc["posting_date"] = f.paid_on;
    doc["reference_no"] = reference.empty() ? fmt::format("Tovrin payment {}", f.payment_id) : reference;
    doc["reference_date"] = f.paid_on;
    // Both amounts are the cash alone; TDS enters through the allocation and the deduction row
    // below.
    doc["paid_amount"] = paise_number(f.amount_paise);
    doc["received_amount"] = paise_number(f.amount_paise);
    doc["remarks"] = payment_remarks(f);
    auto refs = doc.find("references");
    if (refs == doc.end() || !refs->is_array()) return std::string("ERPNext returned no invoice reference for this payment.");
    // Points into `doc` itself, so the allocation written through it lands in the document being
    // sent. Only the first row naming this invoice is changed.
    SortedJson* entry = nullptr;
    for (auto& el : *refs) {
        if (el.is_object() && el.contains("reference_name") && el["reference_name"].is_string() &&
            el["reference_name"].get_ref<const std::string&>() == f.remote_invoice) {
            entry = &el;
            break;
        }
    }
    if (entry == nullptr) return fmt::format("ERPNext's payment draft does not reference {}.", f.remote_invoice);
    (*entry)["allocated_amount"] = paise_number(f.amount_paise + f.tds_paise);
    // Replaces whatever deductions the draft had, with an empty list when there is no TDS. With
    // 90000 paise cash and 10000 TDS, the paid amount is 90000, the allocation 100000 and the
    // single deduction 10000, so cash plus deduction equals the allocation.
    SortedJson deductions = SortedJson::array();
    if (f.tds_paise > 0) {
        SortedJson row = SortedJson::object();
        row["account"] = trim(f.tds_account);
        if (!is_blank(f.cost_center)) row["cost_center"] = trim(f.cost_center);
        row["amount"] = paise_number(f.tds_paise);
        deductions.push_back(std::move(row));
    }
    doc["deductions"] = std::move(deductions);
    // Docstatus 1 makes the create request submit the entry as well, so no separate submit call
    // follows.
    doc["docstatus"] = 1;
    return doc;
}

// Returns nothing on success; a database error comes back as a precondition error instead of an
// exception.
std::optional<ErpError> save_payment_entry_name(SharedDb& db, const std::string& entry_name, std::int64_t payment_id) {
    try {
        db.with([&](db::Connection& c) {
            try {
                c.execute("UPDATE payments SET erpnext_payment_entry = ?1 WHERE id = ?2", entry_name, payment_id);
            } catch (const AppError& e) {
                throw AppError(busy_or_state_text(e.what()));
            }
        });
    } catch (const AppError& e) {
        std::string text = e.what();
        if (text == kPoisonedLock) text = busy_or_state_text(text);
        return erp_error_new(ErpErrorKind::precondition, text);
    }
    return std::nullopt;
}

Json push_payment(SharedDb& db, const DataDirs& dirs, const ErpClient& client, std::int64_t payment_id) {
    // Local reads, under one hold of the lock.
    LocalPayment p;
    try {
        auto protector = secret_protector_for(dirs);
        db.with([&](db::Connection& c) {
            try {
                c.query_row(
                    "SELECT invoice_id, paid_on, amount_paise, tds_paise, reference, erpnext_payment_entry FROM payments "
                    "WHERE id = ?1",
                    [&](const db::Row& r) {
                        p.invoice_id = r.i64(0);
                        p.paid_on = r.text(1);
                        p.amount_paise = r.i64(2);
                        p.tds_paise = r.i64(3);
                        p.reference = r.text(4);
                        auto entry = r.opt_text(5);
                        // A blank stored name counts as not sent, so such a payment goes on to the
                        // remote lookup.
                        if (entry && !is_blank(*entry)) p.entry = entry;
                        return 0;
                    },
                    payment_id);
                // Needs the invoice id that the query above has just filled in.
                p.invoice_number = c.query_row("SELECT number FROM invoices WHERE id = ?1",
                                               [](const db::Row& r) { return r.text(0); }, p.invoice_id);
                p.sync = load_sync_record(c, p.invoice_id);
                p.settings = load_erpnext_config(c, *protector);
            } catch (const AppError& e) {
                throw AppError(busy_or_state_text(e.what()));
            }
        });
    } catch (const AppError& e) {
        std::string text = e.what();
        if (text == kPoisonedLock) text = busy_or_state_text(text);
        // The invoice id is reported as 0 because the reads may have failed before it was known.
        return failed(payment_id, 0, text, ErpErrorKind::precondition);
    }
    const std::int64_t invoice_id = p.invoice_id;
    auto gate = [&](std::string message) { return failed(payment_id, invoice_id, message, ErpErrorKind::precondition); };

    // Gates.
    if (p.entry) return succeeded(payment_id, invoice_id, *p.entry, true);
    // Past this gate p.sync is set, which the later dereferences rely on.
    if (!p.sync || p.sync->remote_name.empty()) {
        return gate(fmt::format(
            "Invoice {} has not been sent to ERPNext. Send it first, and submit it, then send the payment.",
            p.invoice_number));
    }
    // Docstatus 1 means submitted. A record in conflict is refused even when its docstatus is 1.
    if (p.sync->status == "conflict" || p.sync->remote_docstatus != 1) {
        return gate(fmt::format("Invoice {} is not submitted in ERPNext yet. Submit the invoice in ERPNext first (or "
                                "push it again with \"submit\" on), then send the payment.",
                                p.invoice_number));
    }
    if (p.amount_paise <= 0) {
        return gate(
            "This payment records TDS only, with no cash received. ERPNext's Payment Entry needs a paid amount above "
            "zero, so it was not sent: book the TDS in ERPNext (for example as a Journal Entry), or send the payment "
            "once the cash is recorded.");
    }
    const std::string bank = trim(p.settings.payment_bank_account);
    if (bank.empty()) return gate("Set the payment bank account in the ERPNext settings first.");
    // The account is required only with TDS, since otherwise no deduction row uses it.
    if (p.tds_paise > 0 && is_blank(p.settings.tds_account)) {
        return gate("This payment has TDS: set the TDS account in the ERPNext settings first.");
    }

    // Filled by position, so the order must match the fields of PaymentFacts; two swapped strings
    // would still compile.
    PaymentFacts facts{p.invoice_number, p.sync->remote_name, p.paid_on, p.reference, trim(p.settings.tds_account),
                       p.settings.cost_center, payment_id, p.amount_paise, p.tds_paise};

    // An entry that an earlier send created (its answer lost, or its name not stored) is adopted,
    // never booked a second time. The remarks name this payment exactly.
    const std::string remarks = payment_remarks(facts);
    // Cancelled entries (docstatus 2) are left out, so a payment whose entry was cancelled can be
    // sent again.
    Json filters = Json::array({Json::array({"remarks", "=", remarks}), Json::array({"docstatus", "!=", 2}),
                                Json::array({"Payment Entry Reference", "reference_name", "=", facts.remote_invoice})});
    auto existing = list_documents(client, "Payment Entry", {"name", "docstatus", "remarks"}, filters, "creation asc");
    // A failed lookup ends the push: carrying on without an answer could book the payment twice.
    if (auto* e = std::get_if<ErpError>(&existing)) {
        return fail_with_context(payment_id, invoice_id, "check for an existing Payment Entry", *e);
    }
    std::optional<std::string> entry_name;
    // The filters are checked again on each row, but a column absent from the row is let through.
    // Rows come oldest first, and the first usable name wins.
    for (const auto& row : std::get<std::vector<Json>>(existing)) {
        if (!row.is_object() || !row.contains("name") || !row["name"].is_string()) continue;
        if (row.contains("remarks") && row["remarks"] != remarks) continue;
        if (row.contains("docstatus") && row["docstatus"] == 2) continue;
        std::string name = trim(row["name"].get<std::string>());
        if (!name.empty()) {
            entry_name = name;
            break;
        }
    }

    if (!entry_name) {
        // The draft. Its arguments travel as a JSON body: versions whose method has no type
        // hints would pass a query text straight to abs() and fail.
        Json args = Json::object();
        args["dt"] = "Sales Invoice";
        args["dn"] = facts.remote_invoice;
        args["bank_account"] = bank;
        // Asks for cash plus TDS, the full amount to settle; prepare_payment_entry later sets the
        // paid amount back to cash only.
        args["party_amount"] = paise_json_number(p.amount_paise + p.tds_paise);
        auto draft_answer = erp_request(client, HttpMethod::post,
                                        {"api", "method", "erpnext.accounts.doctype.payment_entry.payment_entry.get_payment_entry"},
                                        {}, args, true);
        if (auto* e = std::get_if<ErpError>(&draft_answer)) {
            return fail_with_context(payment_id, invoice_id, "prepare the Payment Entry", *e);
        }
        const Json& answer = std::get<Json>(draft_answer);
        // A missing "message" becomes null, which prepare_payment_entry refuses because it is not
        // an object.
        Json draft = answer.is_object() && answer.contains("message") ? answer["message"] : Json(nullptr);
        auto prepared = prepare_payment_entry(draft, facts);
        if (auto* refusal = std::get_if<std::string>(&prepared)) {
            return failed(payment_id, invoice_id, *refusal, ErpErrorKind::protocol);
        }
        Json body = Json::parse(std::get<SortedJson>(prepared).dump());
        auto created = erp_request(client, HttpMethod::post, {"api", "resource", "Payment Entry"}, {}, body, false);
        if (auto* e = std::get_if<ErpError>(&created)) {
            return fail_with_context(payment_id, invoice_id, "create the Payment Entry", *e);
        }
        entry_name = response_doc_name(std::get<Json>(created));
        // The entry may exist even though this reports failure; a later push can find it by its
        // remarks.
        if (!entry_name) {
            return failed(payment_id, invoice_id, "ERPNext did not return the new Payment Entry's name.",
                          ErpErrorKind::protocol);
        }
    }

    // ERPNext already holds the entry here. If storing its name fails, the next push looks it up
    // by remarks and tries the save again.
    if (auto e = save_payment_entry_name(db, *entry_name, payment_id)) {
        return failed(payment_id, invoice_id, e->message, e->kind);
    }
    // An adopted entry also reports alreadySynced as false; true is kept for a name already stored
    // locally.
    return succeeded(payment_id, invoice_id, *entry_name, false);
}

}  // namespace tovrin::erpnext
