#pragma once
// One sync record per pushed invoice: the Sales Invoice's name and document status on the site,
// the outcome of the last push, the fingerprint of the document sent and the checksum of the
// attached PDF; and the per-invoice status the front end shows.
#include <cstdint>
#include <optional>
#include <string>

#include "db/shared_db.hpp"
#include "util/data_dirs.hpp"
#include "erpnext/client/erp_error.hpp"
#include "util/strict_json.hpp"

namespace tovrin::erpnext {

struct SyncRecord {
    std::string remote_name;
    std::int64_t remote_docstatus = 0;
    std::string status;
    std::string last_error;
    std::string payload_hash;
    std::optional<std::string> synced_at;
    std::string attachment_sha256;
};

// What a push leaves behind, besides its status and error.
struct SyncOutcome {
    std::string remote_name;
    std::int64_t remote_docstatus = 0;
    std::string payload_hash;
    std::string attachment_sha256;
};

// The caller holds the lock. Throws the database error (AppError) on failure.
std::optional<SyncRecord> load_sync_record(db::Connection& c, std::int64_t invoice_id);

// Stores the outcome of one push in one transaction; takes the state's lock itself.
std::optional<ErpError> save_sync_record(SharedDb& db, std::int64_t invoice_id,
                                         const std::optional<SyncRecord>& previous, const SyncOutcome& outcome,
                                         const std::string& status, const std::string& last_error);

// The `ErpSyncStatus` object of one invoice (the caller holds the lock).
Json load_sync_status(db::Connection& c, std::int64_t invoice_id);

// The `ErpSyncStatus` of every invoice that has a sync record, by invoice id, read in one query
// (the caller holds the lock).
Json load_sync_statuses(db::Connection& c);

// The desk address of the invoice's Sales Invoice (the caller holds the lock).
std::string sales_invoice_desk_url(db::Connection& c, const DataDirs& dirs, std::int64_t invoice_id);

}  // namespace tovrin::erpnext
