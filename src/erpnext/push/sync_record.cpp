/*
 * Keeps one erpnext_sync row per invoice and turns it into the status JSON for the front end or
 * into the address of the remote document. Reads share one column list and one row reader, while
 * each save replaces the whole row. The read functions throw on failure, but save_sync_record
 * hands its database errors back as a value, so its caller must look at the result.
 */
#include "erpnext/push/sync_record.hpp"

#include <fmt/format.h>

#include "erpnext/config/erpnext_config.hpp"
#include "erpnext/client/site_address.hpp"
#include "util/clock.hpp"
#include "util/text.hpp"

namespace tovrin::erpnext {

namespace {

// read_sync_columns reads these by position, so adding or moving a column means changing both. The
// INSERT in save_sync_record spells out its own list.
constexpr const char* kSyncColumns =
    "remote_name, remote_docstatus, status, last_error, payload_hash, synced_at, attachment_sha256";

// The record in the seven columns from `first` on.
SyncRecord read_sync_columns(const db::Row& r, int first) {
    SyncRecord s;
    s.remote_name = r.text(first);
    s.remote_docstatus = r.i64(first + 1);
    s.status = r.text(first + 2);
    s.last_error = r.text(first + 3);
    s.payload_hash = r.text(first + 4);
    // The one column read as optional: an invoice whose pushes have not yet ended as "synced" has
    // no time to show.
    s.synced_at = r.opt_text(first + 5);
    s.attachment_sha256 = r.text(first + 6);
    return s;
}

// A null `rec` stands for an invoice without a row. It gets the same keys as any other, with
// status "none", empty texts, docstatus 0 and a null syncedAt.
Json sync_status_json(std::int64_t invoice_id, const SyncRecord* rec) {
    Json s = Json::object();
    s["invoiceId"] = invoice_id;
    s["status"] = rec ? rec->status : std::string("none");
    s["remoteName"] = rec ? rec->remote_name : std::string();
    s["remoteDocstatus"] = rec ? rec->remote_docstatus : 0;
    s["lastError"] = rec ? rec->last_error : std::string();
    s["syncedAt"] = rec && rec->synced_at ? Json(*rec->synced_at) : Json(nullptr);
    s["attached"] = rec ? !rec->attachment_sha256.empty() : false;
    return s;
}

}  // namespace

std::optional<SyncRecord> load_sync_record(db::Connection& c, std::int64_t invoice_id) {
    return c.query_opt(fmt::format("SELECT {} FROM erpnext_sync WHERE invoice_id = ?1", kSyncColumns),
                       [](const db::Row& r) { return read_sync_columns(r, 0); }, invoice_id);
}

std::optional<ErpError> save_sync_record(SharedDb& db, std::int64_t invoice_id,
                                         const std::optional<SyncRecord>& previous, const SyncOutcome& outcome,
                                         const std::string& status, const std::string& last_error) {
    // The time of the last successful push, not of the last attempt: synced at 10:00 and failed at
    // 11:00 still stores 10:00.
    std::optional<std::string> synced_at;
    if (status == "synced") {
        synced_at = stored_time_now();
    } else if (previous && previous->synced_at) {
        synced_at = previous->synced_at;
    }
    try {
        db.with([&](db::Connection& c) {
            try {
                db::Transaction tx(c);
                // An existing row has every column overwritten from `outcome`, so a value that
                // should outlive a failed push, such as remote_name, must be carried over by the
                // caller. An empty one here erases the stored one.
                c.execute(
                    "INSERT INTO erpnext_sync (invoice_id, remote_name, remote_docstatus, status, last_error, "
                    "payload_hash, synced_at, attachment_sha256) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) "
                    "ON CONFLICT(invoice_id) DO UPDATE SET remote_name = excluded.remote_name, "
                    "remote_docstatus = excluded.remote_docstatus, status = excluded.status, "
                    "last_error = excluded.last_error, payload_hash = excluded.payload_hash, "
                    "synced_at = excluded.synced_at, attachment_sha256 = excluded.attachment_sha256",
                    invoice_id, outcome.remote_name, outcome.remote_docstatus, status, last_error, outcome.payload_hash,
                    synced_at, outcome.attachment_sha256);
                tx.commit();
            } catch (const AppError& e) {
                // Added inside the callback so that only errors of the statement or transaction
                // get this prefix. An error from taking the lock reaches the outer handler bare,
                // which the exact comparison with kPoisonedLock needs.
                throw AppError(fmt::format("Could not read or save the sync state: {}", e.what()));
            }
        });
    } catch (const AppError& e) {
        std::string text = e.what();
        if (text == kPoisonedLock) text = fmt::format("The database is busy: {}", text);
        return erp_error_new(ErpErrorKind::precondition, text);
    }
    return std::nullopt;
}

Json load_sync_status(db::Connection& c, std::int64_t invoice_id) {
    auto rec = load_sync_record(c, invoice_id);
    return sync_status_json(invoice_id, rec ? &*rec : nullptr);
}

Json load_sync_statuses(db::Connection& c) {
    Json out = Json::array();
    // invoice_id takes column 0, so the shared columns start at 1.
    db::Statement st = c.prepare(fmt::format("SELECT invoice_id, {} FROM erpnext_sync ORDER BY invoice_id", kSyncColumns));
    while (st.step()) {
        const SyncRecord rec = read_sync_columns(st.row(), 1);
        out.push_back(sync_status_json(st.row().i64(0), &rec));
    }
    return out;
}

std::string sales_invoice_desk_url(db::Connection& c, const DataDirs& dirs, std::int64_t invoice_id) {
    auto rec = load_sync_record(c, invoice_id);
    // A row alone is not enough, since it can hold an empty remote_name and the address ends in
    // that name.
    if (!rec || rec->remote_name.empty()) throw AppError("This invoice has not been sent to ERPNext yet.");
    auto protector = secret_protector_for(dirs);
    StoredErpnextConfig config = load_erpnext_config(c, *protector);
    auto normalized = normalize_base_url(config.base_url);
    // Failures leave this function as exceptions, so the error value is converted here; after this
    // line the variant can only hold the text.
    if (auto* e = std::get_if<ErpError>(&normalized)) throw AppError(erp_error_text(*e));
    return std::get<std::string>(normalized) + "/app/sales-invoice/" + percent_encode(rec->remote_name);
}

}  // namespace tovrin::erpnext
