/*
 * Carries out the remote half of a push: it settles the customer and address, maps the invoice,
 * finds or creates the Sales Invoice, then submits it and attaches the PDF as needed. Each step
 * looks for an existing document or a stored name before it creates one, and names are saved as
 * soon as they are known, so a push that stops midway can be repeated without starting over.
 * Progress collects in the PushOutcome, which the caller reads after success and failure alike.
 * Failures travel as ErpError values, while a failed PDF upload or address lookup does not stop
 * the push.
 */
#include "erpnext/push/invoice_remote.hpp"

#include <cctype>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "erpnext/client/erp_request.hpp"
#include "erpnext/mapping/amount_text.hpp"
#include "erpnext/mapping/customer_documents.hpp"
#include "erpnext/mapping/sales_invoice_document.hpp"
#include "util/digest.hpp"
#include "util/text.hpp"

namespace tovrin::erpnext {

namespace {

// The request layer takes the other JSON type, so the document goes through its text form.
Json as_request_json(const SortedJson& doc) { return Json::parse(doc.dump()); }

// Only the first row counts; the callers sort by creation, so that is the oldest match. No rows
// and a first row without a text name both give nullopt.
std::optional<std::string> first_row_name(const std::vector<Json>& rows) {
    if (rows.empty() || !rows[0].is_object() || !rows[0].contains("name") || !rows[0]["name"].is_string()) {
        return std::nullopt;
    }
    return rows[0]["name"].get<std::string>();
}

ErpError precondition(std::string message) { return erp_error_new(ErpErrorKind::precondition, std::move(message)); }

std::string busy_or_state_text(const std::string& text) {
    if (text == kPoisonedLock) return fmt::format("The database is busy: {}", text);
    return fmt::format("Could not read or save the sync state: {}", text);
}

// The inner catch adds context to an SQL error. The outer one sees that text again and passes it
// on unchanged, adding words only when the lock itself failed before the statement ran; otherwise
// the prefix would appear twice.
std::optional<ErpError> store_customer_name(SharedDb& db, const std::string& customer, std::int64_t client_id) {
    try {
        db.with([&](db::Connection& c) {
            try {
                c.execute("UPDATE clients SET erpnext_customer = ?1 WHERE id = ?2", customer, client_id);
            } catch (const AppError& e) {
                throw AppError(busy_or_state_text(e.what()));
            }
        });
    } catch (const AppError& e) {
        std::string text = e.what();
        if (text == kPoisonedLock) text = busy_or_state_text(text);
        return precondition(text);
    }
    return std::nullopt;
}

std::string upper_ascii(std::string s) {
    for (char& ch : s) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

std::int64_t local_total_paise(const Json& invoice) {
    double rupees = invoice.contains("total") && invoice["total"].is_number() ? invoice["total"].get<double>() : 0.0;
    double paise = std::round(rupees * 100.0);  // half away from zero
    // Written as a negated comparison so that NaN lands here as well. The constant becomes 2^63 as
    // a double, one more than the largest int64, so a value equal to it must not reach the cast,
    // which would be undefined.
    if (!(paise < 9223372036854775807.0)) return std::numeric_limits<std::int64_t>::max();
    if (paise < -9223372036854775807.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(paise);
}

std::optional<std::string> json_text(const Json& object, const char* key) {
    if (object.is_object() && object.contains(key) && object[key].is_string()) return object[key].get<std::string>();
    return std::nullopt;
}

// Step 1: the Customer's name.
std::variant<std::string, ErpError> ensure_customer(SharedDb& db, const ErpClient& client, const PushInputs& in) {
    const PushClient& pc = in.client;
    // A stored name is used without asking the site.
    if (pc.erpnext_customer) return *pc.erpnext_customer;
    std::optional<std::string> name;
    // The GSTIN is tried first because it identifies a business more firmly than a name. It is
    // searched only when India Compliance is there, since that app adds the field to Customer. If
    // nothing is found, the search falls back to the name.
    if (in.india_compliance && is_registered_client(pc)) {
        Json filters = Json::array({Json::array({"gstin", "=", upper_ascii(trim(pc.gstin))})});
        auto rows = list_documents(client, "Customer", {"name"}, filters, "creation asc");
        if (auto* e = std::get_if<ErpError>(&rows)) return *e;
        name = first_row_name(std::get<std::vector<Json>>(rows));
    }
    if (!name) {
        Json filters = Json::array({Json::array({"customer_name", "=", trim(pc.name)})});
        auto rows = list_documents(client, "Customer", {"name"}, filters, "creation asc");
        if (auto* e = std::get_if<ErpError>(&rows)) return *e;
        name = first_row_name(std::get<std::vector<Json>>(rows));
    }
    if (!name) {
        // With creation switched off, a missing customer ends the push before anything has been
        // created on the site.
        if (!in.settings.create_missing_customers) {
            return precondition(fmt::format("The customer \"{}\" does not exist in ERPNext, and creating customers is "
                                            "switched off in the ERPNext settings.",
                                            trim(pc.name)));
        }
        MappedDocument doc;
        try {
            doc = map_customer(pc, in.settings, in.india_compliance);
        } catch (const AppError& e) {
            return precondition(e.what());
        }
        auto answer = erp_request(client, HttpMethod::post, doc.route, {}, as_request_json(doc.document), false);
        if (auto* e = std::get_if<ErpError>(&answer)) return *e;
        name = response_doc_name(std::get<Json>(answer));
        if (!name) return erp_error_new(ErpErrorKind::protocol, "ERPNext did not return the new customer's name.");
    }
    // Stored at once, so the next push skips the search even if a later step fails now. A client
    // that is not saved has no row to update and is looked up again each time.
    if (pc.saved()) {
        if (auto e = store_customer_name(db, *name, *pc.id)) return *e;
    }
    return *name;
}

// Step 2: the billing Address, if any; warnings go to `warning`.
std::variant<std::optional<std::string>, ErpError> ensure_address(SharedDb& db, const ErpClient& client,
                                                                  const PushInputs& in, const std::string& customer,
                                                                  std::optional<std::string>& warning) {
    const PushClient& pc = in.client;
    if (pc.erpnext_address) return pc.erpnext_address;
    // An address needs a saved client, because its name is stored on that client's row. Going
    // without one is a warning, not an error.
    if (!pc.saved()) {
        warning = "The client is not saved, so the invoice was sent without a customer address.";
        return std::optional<std::string>();
    }
    if (is_blank(pc.address_line1) && is_blank(pc.address) && is_blank(pc.city) && is_blank(pc.pincode)) {
        warning = fmt::format("{} has no address saved, so the invoice was sent without a customer address.",
                              trim(pc.name));
        return std::optional<std::string>();
    }
    MappedDocument doc;
    try {
        check_client_address(pc);
        doc = map_address(pc, customer, in.india_compliance);
    } catch (const AppError& e) {
        return precondition(e.what());
    }
    std::optional<std::string> found;
    // Looks for an enabled address already linked to this customer with the same first line. This
    // finds one that an earlier push created but could not record, so it is not created twice.
    if (doc.document.contains("address_line1") && doc.document["address_line1"].is_string()) {
        Json filters = Json::array({Json::array({"Dynamic Link", "link_doctype", "=", "Customer"}),
                                    Json::array({"Dynamic Link", "link_name", "=", customer}),
                                    Json::array({"address_line1", "=", doc.document["address_line1"].get<std::string>()}),
                                    Json::array({"disabled", "=", 0})});
        if (doc.document.contains("pincode") && doc.document["pincode"].is_string()) {
            filters.push_back(Json::array({"pincode", "=", doc.document["pincode"].get<std::string>()}));
        }
        // The Dynamic Link filters join a child table that has a creation column of its own, so
        // the sort column must carry its table name.
        auto rows = list_documents(client, "Address", {"name"}, filters, "`tabAddress`.creation asc");
        if (auto* r = std::get_if<std::vector<Json>>(&rows)) found = first_row_name(*r);  // a failed lookup is ignored
    }
    if (!found) {
        auto answer = erp_request(client, HttpMethod::post, doc.route, {}, as_request_json(doc.document), false);
        if (auto* e = std::get_if<ErpError>(&answer)) return *e;
        found = response_doc_name(std::get<Json>(answer));
        if (!found) return erp_error_new(ErpErrorKind::protocol, "ERPNext did not return the new address's name.");
    }
    if (auto e = save_client_address(db, *found, *pc.id)) return *e;
    return found;
}

// Created is false when an existing document is reused; its total has then been compared already,
// so total_paise stays empty.
struct FoundInvoice {
    std::string name;
    std::int64_t docstatus = 0;
    bool created = false;
    std::optional<std::int64_t> total_paise;  // a created document's total, when known
};

// Step 6: finds (series mode), or creates and, in mirror mode, reuses on a duplicate.
std::variant<FoundInvoice, ErpError> find_or_create_invoice(const ErpClient& client, const PushInputs& in,
                                                            const SalesInvoiceDocument& doc) {
    const std::string number = in.number();
    const bool series = in.settings.naming_mode == NamingMode::series;
    if (series) {
        const std::string key = remark_key(number);
        // The LIKE search only narrows the list, since it matches by prefix. Cancelled documents
        // are left out, so in series mode an invoice cancelled on the site gets a new document.
        Json filters = Json::array({Json::array({"remarks", "like", key + "%"}), Json::array({"docstatus", "!=", 2})});
        auto rows = list_documents(client, "Sales Invoice", {"name", "docstatus", "grand_total", "remarks"}, filters,
                                   "creation asc");
        if (auto* e = std::get_if<ErpError>(&rows)) return *e;
        for (const Json& row : std::get<std::vector<Json>>(rows)) {
            auto remarks = json_text(row, "remarks");
            auto name = json_text(row, "name");
            if (!remarks || !name) continue;
            // Accepts the key alone or followed by a newline and the notes. For INV-1 the search
            // also returns "Tovrin invoice INV-10", which begins with the key but fails both tests
            // here.
            if (*remarks != key && remarks->rfind(key + "\n", 0) != 0) continue;
            auto checked = check_existing_invoice(*name, row, in.invoice);
            // The first row with this invoice's remark decides: a mismatch ends the push instead
            // of trying the next row or creating another document.
            if (auto* e = std::get_if<ErpError>(&checked)) return *e;
            const auto& m = std::get<ExistingInvoiceMatch>(checked);
            return FoundInvoice{m.remote_name, m.docstatus, false, std::nullopt};
        }
    }
    auto answer = erp_request(client, HttpMethod::post, doc.route, {}, as_request_json(doc.document), false);
    if (auto* e = std::get_if<ErpError>(&answer)) {
        // A duplicate can be resolved only when the invoice number is the document name, because
        // only then is it known which document to read.
        if (series || e->kind != ErpErrorKind::duplicate) return *e;
        auto existing = erp_request(client, HttpMethod::get, {"api", "v2", "document", "Sales Invoice", number}, {},
                                    std::monostate{}, true);
        // If the existing document cannot be read, the original duplicate error says more than the
        // failed read.
        if (std::holds_alternative<ErpError>(existing)) return *e;
        const Json& body = std::get<Json>(existing);
        // Without a data object this is null, whose total cannot be read, so the check below
        // answers with a conflict instead of a match.
        Json data = body.is_object() && body.contains("data") ? body["data"] : Json(nullptr);
        auto checked = check_existing_invoice(number, data, in.invoice);
        if (auto* ce = std::get_if<ErpError>(&checked)) return *ce;
        const auto& m = std::get<ExistingInvoiceMatch>(checked);
        return FoundInvoice{m.remote_name, m.docstatus, false, std::nullopt};
    }
    const Json& body = std::get<Json>(answer);
    Json data = body.is_object() && body.contains("data") ? body["data"] : Json(nullptr);
    auto name = response_doc_name(body);
    if (!name) {
        if (series) return erp_error_new(ErpErrorKind::protocol, "ERPNext did not return the new Sales Invoice's name.");
        // Outside series mode the name was sent with the request, so it is known even when the
        // answer omits it. In series mode only ERPNext knows it.
        name = number;
    }
    return FoundInvoice{*name, data.is_object() ? remote_docstatus_of(data) : 0, true,
                        data.is_object() ? remote_grand_total_paise(data) : std::nullopt};
}

enum class Confirmation { current, stale };

// One cheap read: is the recorded Sales Invoice still there, at the recorded document status?
std::variant<Confirmation, ErpError> confirm_recorded_invoice(const ErpClient& client, const SyncRecord& record) {
    Json filters = Json::array({Json::array({"name", "=", record.remote_name})});
    auto rows = list_documents(client, "Sales Invoice", {"name", "docstatus"}, filters, "creation asc");
    if (auto* e = std::get_if<ErpError>(&rows)) return *e;
    for (const Json& row : std::get<std::vector<Json>>(rows)) {
        // The optional is compared with the text directly, so a row without a name counts as
        // different and is skipped.
        if (json_text(row, "name") != record.remote_name) continue;
        // Any change of status makes the record stale, a draft submitted on the site included. A
        // missing row ends as stale below, whereas a failed read is an error, so an unreachable
        // site never causes a second push of the invoice.
        return remote_docstatus_of(row) == record.remote_docstatus ? Confirmation::current : Confirmation::stale;
    }
    return Confirmation::stale;
}

}  // namespace

// Keeps ASCII letters, digits, "-", "." and "_", and turns every other character into one hyphen:
// "INV/25-26/001" becomes "INV-25-26-001.pdf". Hyphens at both ends are trimmed, and a name made
// only of them becomes "invoice.pdf".
std::string pdf_file_name(std::string_view number) {
    std::string out;
    for (std::size_t i = 0; i < number.size();) {
        unsigned char ch = static_cast<unsigned char>(number[i]);
        std::size_t len = 1;
        // The lead byte gives the length of a UTF-8 character, so a three-byte character yields
        // one hyphen and not three.
        if (ch >= 0xC0) len = ch >= 0xF0 ? 4 : ch >= 0xE0 ? 3 : 2;
        bool keep = len == 1 && (std::isalnum(ch) || ch == '-' || ch == '.' || ch == '_') && ch < 0x80;
        if (keep) {
            out.push_back(static_cast<char>(ch));
        } else {
            out.push_back('-');
        }
        i += len;
    }
    std::size_t b = out.find_first_not_of('-');
    if (b == std::string::npos) return "invoice.pdf";
    std::size_t e = out.find_last_not_of('-');
    return out.substr(b, e - b + 1) + ".pdf";
}

// Hashes the serialized text, so the result depends on the key order being the same each time; the
// document must stay a SortedJson for that.
std::string payload_hash(const SortedJson& document) { return sha256_hex(document.dump()); }

// This text is both the search key and the start of the remark that map_sales_invoice writes.
// Changing one without the other would stop series mode from finding earlier documents and create
// them again.
std::string remark_key(std::string_view number) { return fmt::format("Tovrin invoice {}", number); }

std::optional<ErpError> push_invoice_remote(SharedDb& db, const ErpClient& client, const PushInputs& in,
                                            PushOutcome& out) {
    const std::string number = in.number();
    const bool series = in.settings.naming_mode == NamingMode::series;

    // 0. Start from what the record knows.
    if (in.previous) {
        // If a step fails before the invoice is reached, the caller saves this outcome, so the
        // earlier name and hash are written back and not lost.
        out.remote_name = in.previous->remote_name;
        out.remote_docstatus = in.previous->remote_docstatus;
        out.payload_hash = in.previous->payload_hash;
        out.attachment_sha256 = in.previous->attachment_sha256;
    }

    // 1. Customer.
    out.action = "look up or create the Customer";
    auto customer = ensure_customer(db, client, in);
    if (auto* e = std::get_if<ErpError>(&customer)) return *e;
    const std::string& C = std::get<std::string>(customer);

    // 2. Address.
    out.action = "create the Address";
    std::optional<std::string> address_warning;
    auto address = ensure_address(db, client, in, C, address_warning);
    if (auto* e = std::get_if<ErpError>(&address)) return *e;
    const std::optional<std::string> A = std::get<std::optional<std::string>>(address);
    if (address_warning) out.warnings.push_back(*address_warning);
    // Cleared so that an error in the local steps that follow is not blamed on the address
    // request.
    out.action.clear();

    // 3. Reverse charge.
    if (in.invoice.value("reverseCharge", false) && in.india_compliance && in.supplier_registered) {
        out.warnings.push_back(
            "This invoice is marked reverse charge in Tovrin. It was sent as a normal taxed invoice: India Compliance "
            "books reverse-charge sales on separate RCM tax accounts with negative tax rows, which would not match "
            "Tovrin's total. Check its GST treatment in ERPNext.");
    }

    // 4. Document.
    SalesInvoiceDocument doc;
    try {
        // The fields are filled by position, so the order must follow SalesInvoiceInput. The last
        // two are both bool, and swapping them would still compile.
        SalesInvoiceInput input{&in.invoice,          C,           A, in.item_codes, &in.settings, in.supplier_state_code,
                                in.supplier_registered, in.india_compliance};
        doc = map_sales_invoice(input);
    } catch (const AppError& e) {
        return precondition(e.what());
    }
    const std::string hash = payload_hash(doc.document);

    // A record in conflict is not relied on: the document is searched for and compared again, so a
    // conflict resolved on the site clears with the next push. A record with status "error" but a
    // known name is still used.
    bool usable = in.previous && !in.previous->remote_name.empty() && in.previous->status != "conflict";
    // Both tests read the outcome by reference and are run again in step 8, after the steps
    // between may have changed the status or the hash.
    auto submit_needed = [&] { return in.submit && out.remote_docstatus == 0; };
    auto attach_needed = [&] { return in.pdf && in.pdf->sha256 != out.attachment_sha256; };

    // A record about to be declared up to date is confirmed with one read first: a document
    // deleted or cancelled on the site is pushed again, never reported as in place.
    if (usable && in.previous->status == "synced" && !submit_needed() && !attach_needed()) {
        out.action = "check the Sales Invoice";
        auto confirmed = confirm_recorded_invoice(client, *in.previous);
        if (auto* e = std::get_if<ErpError>(&confirmed)) return *e;
        out.action.clear();
        if (std::get<Confirmation>(confirmed) == Confirmation::stale) {
            out.warnings.push_back(fmt::format("The Sales Invoice {} recorded for this invoice is no longer in ERPNext "
                                               "as it was sent, so the invoice was sent again.",
                                               in.previous->remote_name));
            // Forgetting the recorded state sends the push through find-or-create. Clearing the
            // attachment hash as well makes the PDF count as not attached.
            usable = false;
            out.remote_name.clear();
            out.remote_docstatus = 0;
            out.payload_hash.clear();
            out.attachment_sha256.clear();
        }
    }

    if (usable) {
        // 5. The stored name is trusted.
        if (!out.payload_hash.empty() && out.payload_hash != hash) {
            // The old hash is kept, so the warning comes back on later pushes for as long as the
            // mapped document differs.
            out.warnings.push_back(
                "The settings or client details changed since this invoice was sent. The ERPNext document was left as "
                "it is.");
        } else if (out.payload_hash.empty()) {
            out.payload_hash = hash;
        }
    } else {
        // 6. Find or create.
        out.payload_hash = hash;
        // Applies only when the number becomes the document name. In series mode ERPNext assigns
        // the name and the number appears only in the remark.
        if (!series && in.india_compliance && !is_gst_invoice_number(number)) {
            return precondition(fmt::format(
                "Invoice number {} is longer than 16 characters or has characters India Compliance refuses (letters, "
                "digits, - and / only), so ERPNext would reject it. Use the ERPNext series naming mode, or start a new "
                "Tovrin series with a shorter prefix.",
                number));
        }
        out.action = "create the Sales Invoice";
        auto found = find_or_create_invoice(client, in, doc);
        if (auto* e = std::get_if<ErpError>(&found)) return *e;
        const FoundInvoice& f = std::get<FoundInvoice>(found);

        // 7. Record it at once.
        out.remote_name = f.name;
        out.remote_docstatus = f.docstatus;
        out.created = f.created;
        // An existing document was compared when it was found; a new one is compared here. On a
        // mismatch the push returns before the submit step, and the name already in the outcome
        // lets the caller record which document is in conflict.
        if (f.created && f.total_paise) {
            const std::int64_t local = local_total_paise(in.invoice);
            if (*f.total_paise != local) return total_conflict_error(f.name, number, *f.total_paise, local);
        }
        // Saved before submitting and attaching: if either fails, the next push knows the
        // document's name and does not create another.
        if (auto e = save_sync_record(db, in.invoice_id, in.previous, out.sync_outcome(), "synced", "")) return *e;
    }

    // 8. Decisions.
    const bool do_submit = submit_needed();
    const bool do_attach = attach_needed();
    if (in.pdf_warning && !in.pdf) out.warnings.push_back(*in.pdf_warning);
    // Reached only after the confirming read above, because a stale record has made usable false.
    // The caller then skips its save too.
    if (usable && in.previous->status == "synced" && !do_submit && !do_attach) {
        out.no_op = true;
        return std::nullopt;
    }

    // 9. Submit.
    if (do_submit) {
        out.action = "submit the Sales Invoice";
        // Each naming mode submits through the API it was created with: the older one takes a
        // run_method body, the newer one has the method in its path.
        auto answer = series ? erp_request(client, HttpMethod::post, {"api", "resource", "Sales Invoice", out.remote_name},
                                           {}, Json{{"run_method", "submit"}}, false)
                             : erp_request(client, HttpMethod::post,
                                           {"api", "v2", "document", "Sales Invoice", out.remote_name, "method", "submit"},
                                           {}, Json::object(), false);
        if (auto* e = std::get_if<ErpError>(&answer)) return *e;
        const Json& body = std::get<Json>(answer);
        if (body.is_object() && body.contains("data") && body["data"].is_object() && body["data"].contains("docstatus")) {
            const Json& ds = body["data"]["docstatus"];
            // Only an integer status other than 1 counts as a failed submit. An answer without a
            // status is taken as success.
            if (ds.is_number_integer() && ds.get<std::int64_t>() != 1) {
                return erp_error_new(
                    ErpErrorKind::protocol,
                    fmt::format("ERPNext accepted the submit request but the document is still at docstatus {}.",
                                ds.get<std::int64_t>()));
            }
        }
        out.remote_docstatus = 1;
        if (auto e = save_sync_record(db, in.invoice_id, in.previous, out.sync_outcome(), "synced", "")) return *e;
    }

    // 10. Attach.
    if (do_attach) {
        out.action = "attach the PDF";
        const std::string file_name = pdf_file_name(number);
        bool attached = false;
        // A document that was reused and has no recorded upload may already carry the PDF, so a
        // file of the same name is looked for first. A new document cannot have one, and a
        // recorded hash that differs means the PDF changed and is uploaded. If the lookup fails,
        // the upload goes ahead.
        if (!out.created && out.attachment_sha256.empty()) {
            Json filters = Json::array({Json::array({"attached_to_doctype", "=", "Sales Invoice"}),
                                        Json::array({"attached_to_name", "=", out.remote_name}),
                                        Json::array({"file_name", "=", file_name})});
            auto rows = list_documents(client, "File", {"name"}, filters, "creation asc");
            if (auto* r = std::get_if<std::vector<Json>>(&rows)) attached = !r->empty();
        }
        std::optional<ErpError> failure;
        if (!attached) {
            UploadFile upload{file_name,
                              "application/pdf",
                              std::string(in.pdf->bytes.begin(), in.pdf->bytes.end()),
                              {{"doctype", "Sales Invoice"}, {"docname", out.remote_name}, {"is_private", "1"}}};
            auto answer = erp_request(client, HttpMethod::post, {"api", "method", "upload_file"}, {}, upload, false);
            if (auto* e = std::get_if<ErpError>(&answer)) {
                failure = *e;
            } else {
                const Json& body = std::get<Json>(answer);
                const Json* message = body.is_object() && body.contains("message") ? &body["message"] : nullptr;
                // An answer without an error is not enough: the upload counts only when the
                // message has a file name or URL.
                if (message && message->is_object() && (message->contains("name") || message->contains("file_url"))) {
                    attached = true;
                } else {
                    failure = erp_error_new(ErpErrorKind::protocol, "ERPNext did not confirm the PDF upload.");
                }
            }
        }
        if (attached) {
            // The hash is set only once the file is known to be there, and the caller's final save
            // stores it. After a failure it keeps its old value, so the next push tries again.
            out.attachment_sha256 = in.pdf->sha256;
        } else if (failure) {
            out.warnings.push_back(fmt::format("The PDF was not attached: {}", erp_error_text(*failure)));
        }
    }
    return std::nullopt;
}

}  // namespace tovrin::erpnext
