/*
 * Pushes one invoice in three phases and turns every outcome into a result object. Loading and the
 * refusals that need no request run in one hold of the database lock; the remote steps then run
 * without holding it, so a slow site does not block other users of the database. The last phase
 * writes the sync record and fills the result from what the remote steps left in the outcome. A
 * failure in the first phase returns at once and leaves the sync record untouched, while a remote
 * failure is recorded.
 */
#include "erpnext/push/invoice_push.hpp"

#include <fmt/format.h>

#include "archive/pdf_archive.hpp"
#include "erpnext/config/secret_protector.hpp"
#include "invoicing/invoice_record.hpp"
#include "erpnext/push/invoice_remote.hpp"
#include "erpnext/push/push_state.hpp"

namespace tovrin::erpnext {

namespace {

// Starts as a refusal with every key present, so readers can rely on the full shape whichever path
// is taken. Later code overwrites what it knows better.
Json base_result(std::int64_t invoice_id, const std::string& number) {
    Json r = Json::object();
    r["invoiceId"] = invoice_id;
    r["number"] = number;
    r["ok"] = false;
    r["status"] = "refused";
    r["remoteName"] = "";
    r["remoteDocstatus"] = 0;
    r["created"] = false;
    r["noOp"] = false;
    r["attached"] = false;
    r["error"] = nullptr;
    r["errorKind"] = nullptr;
    r["warnings"] = Json::array();
    return r;
}

Json refused(std::int64_t invoice_id, const std::string& number, const ErpError& e) {
    Json r = base_result(invoice_id, number);
    r["error"] = erp_error_text(e);
    serialize_error_kind(r, e.kind);
    return r;
}

// Phase 1. Throws AppError with the refusal's text.
void load_push_inputs(db::Connection& c, const DataDirs& dirs, std::int64_t invoice_id, std::optional<bool> submit,
                      PushInputs& in, std::string& number) {
    in.invoice_id = invoice_id;
    in.invoice = invoice::load_invoice(c, invoice_id);
    // Set before the gates below, so that a refusal can still name the invoice. It stays empty if
    // loading the invoice itself fails.
    number = in.number();
    const std::string status = in.invoice.value("status", std::string());
    if (status == "cancelled") {
        fail("Invoice {} is cancelled, so it is not sent to ERPNext. Cancelled invoices are never pushed.", number);
    }
    if (status != "issued") fail("Invoice {} is a {}; only issued invoices are sent to ERPNext.", number, status);

    auto protector = secret_protector_for(dirs);
    in.settings = load_erpnext_config(c, *protector);

    bool snapshot_ok = false;
    const std::string snapshot = in.invoice.value("vendorSnapshot", std::string());
    try {
        // Text that does not parse and an object without both string fields end in the same
        // refusal, because the flag is set only after both values are read.
        Json s = parse_json_strict(snapshot);
        if (s.is_object() && s.contains("gstRegistration") && s["gstRegistration"].is_string() &&
            s.contains("vendorStateCode") && s["vendorStateCode"].is_string()) {
            // Every value other than "unregistered" counts as registered.
            in.supplier_registered = s["gstRegistration"].get<std::string>() != "unregistered";
            in.supplier_state_code = s["vendorStateCode"].get<std::string>();
            snapshot_ok = true;
        }
    } catch (const std::exception&) {
    }
    if (!snapshot_ok) fail("Invoice {} has no supplier details recorded, so it cannot be sent.", number);

    // Only a registered supplier needs the stored connection test, since the GST fields depend on
    // whether India Compliance was detected. For others a missing result simply reads as not
    // detected further down.
    if (in.supplier_registered && !has_detect_result(in.settings.last_detect_result)) {
        fail("Run Test connection first (Settings, Integrations): Tovrin has not yet checked this ERPNext site.");
    }
    in.client = load_client_row(c, in.invoice);
    in.item_codes = load_item_codes(c, in.invoice.contains("items") ? in.invoice["items"] : Json::array());
    in.previous = load_sync_record(c, invoice_id);

    if (in.settings.attach_pdf) {
        const Json& sha = in.invoice.contains("archivedPdfSha256") ? in.invoice["archivedPdfSha256"] : Json(nullptr);
        if (!sha.is_string()) {
            in.pdf_warning = fmt::format(
                "Invoice {} is not archived, so it was sent without its PDF. Export it once, then push again to attach "
                "it.",
                number);
        } else {
            // A PDF that cannot be read must not stop the invoice, so the error becomes a warning
            // and in.pdf stays empty, which also switches off the attach step.
            try {
                in.pdf = ArchivedPdf{sha.get<std::string>(), read_archived_pdf(c, dirs.local_data_dir, invoice_id)};
            } catch (const AppError& e) {
                in.pdf_warning = fmt::format("The PDF could not be attached: {}.", e.what());
            }
        }
    }
    in.india_compliance = detected_india_compliance(in.settings.last_detect_result).value_or(false);
    // The caller's explicit choice, including false, overrides the saved setting.
    in.submit = submit.value_or(in.settings.submit_on_push);
}

}  // namespace

Json push_invoice(SharedDb& db, const DataDirs& dirs, const ErpClient& client, std::int64_t invoice_id, std::optional<bool> submit) {
    // Phase 1: gates and loading, in one hold of the lock and without any request.
    PushInputs in;
    std::string number;
    try {
        db.with([&](db::Connection& c) {
            try {
                load_push_inputs(c, dirs, invoice_id, submit, in, number);
            } catch (const AppError&) {
                throw;
            } catch (const std::exception& e) {
                throw AppError(e.what());  // a refusal, not a reason to poison the lock
            }
        });
    } catch (const AppError& e) {
        std::string text = e.what();
        if (text == kPoisonedLock) text = fmt::format("The database is busy: {}", text);
        return refused(invoice_id, number, erp_error_new(ErpErrorKind::precondition, text));
    } catch (const std::exception& e) {
        return refused(invoice_id, number, erp_error_new(ErpErrorKind::precondition, e.what()));
    }

    // Phase 2: the remote steps, without the lock.
    PushOutcome out;
    // The outcome is filled step by step, so after a failure it still tells how far the push got.
    std::optional<ErpError> failure;
    try {
        failure = push_invoice_remote(db, client, in, out);
    } catch (const std::exception& e) {
        failure = erp_error_new(ErpErrorKind::other, e.what());
    }

    // Phase 3: the sync record and the result.
    Json r = base_result(invoice_id, number);
    r["status"] = "synced";
    if (!failure) {
        std::optional<ErpError> save_error;
        // Saves what the submit and attach steps added after the remote code's own saves. A failed
        // save is reported as an error even though the document is on the site, and the remote
        // name below still shows it.
        if (!out.no_op) save_error = save_sync_record(db, invoice_id, in.previous, out.sync_outcome(), "synced", "");
        if (save_error) {
            r["status"] = "error";
            r["error"] = erp_error_text(*save_error);
            serialize_error_kind(r, save_error->kind);
        } else {
            r["ok"] = true;
        }
    } else {
        // The action names the step that was running. The record is saved with the outcome reached
        // so far, and a failure of that save is dropped in favour of the original error.
        const std::string text = erp_error_with_context(out.action, *failure);
        const std::string status = failure->kind == ErpErrorKind::conflict ? "conflict" : "error";
        (void)save_sync_record(db, invoice_id, in.previous, out.sync_outcome(), status, text);
        r["status"] = status;
        r["error"] = text;
        serialize_error_kind(r, failure->kind);
    }
    r["remoteName"] = out.remote_name;
    r["remoteDocstatus"] = out.remote_docstatus;
    r["created"] = out.created;
    r["noOp"] = out.no_op;
    // True also when the PDF was attached by an earlier push, because the hash starts from the
    // previous record.
    r["attached"] = !out.attachment_sha256.empty();
    r["warnings"] = out.warnings;
    return r;
}

}  // namespace tovrin::erpnext
