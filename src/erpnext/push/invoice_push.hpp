#pragma once
// One invoice push: gates and loading under the lock, the remote steps without it, then the
// sync record. Every outcome, refusals included, is a result object, never a failure.
#include <cstdint>
#include <optional>

#include "db/shared_db.hpp"
#include "util/data_dirs.hpp"
#include "erpnext/client/erp_client.hpp"
#include "util/strict_json.hpp"

namespace tovrin::erpnext {

// The `PushResult` object: invoiceId, number, ok, status, remoteName, remoteDocstatus,
// created, noOp, attached, error, errorKind, warnings.
Json push_invoice(SharedDb& db, const DataDirs& dirs, const ErpClient& client, std::int64_t invoice_id, std::optional<bool> submit);

}  // namespace tovrin::erpnext
