#pragma once
// The two records that carry one invoice push across the lock boundary: what was loaded
// before the first request, and what the remote steps learned as they went.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "erpnext/config/erpnext_config.hpp"
#include "erpnext/push/sync_record.hpp"
#include "erpnext/mapping/push_inputs.hpp"
#include "util/strict_json.hpp"

namespace tovrin::erpnext {

struct ArchivedPdf {
    std::string sha256;
    std::vector<std::uint8_t> bytes;
};

// Loaded once under the database lock, only read afterwards.
struct PushInputs {
    std::int64_t invoice_id = 0;
    Json invoice;  // the stored invoice with its items
    StoredErpnextConfig settings;
    std::string supplier_state_code;
    bool supplier_registered = false;
    PushClient client;
    LineItemCodes item_codes;
    std::optional<SyncRecord> previous;
    std::optional<ArchivedPdf> pdf;
    std::optional<std::string> pdf_warning;
    bool india_compliance = false;
    bool submit = false;

    std::string number() const;
};

// The running state of one push; the sync record is written from it.
struct PushOutcome {
    std::string remote_name;
    std::string payload_hash;
    std::string attachment_sha256;
    std::int64_t remote_docstatus = 0;
    bool created = false;
    bool no_op = false;
    std::vector<std::string> warnings;
    std::string action;

    SyncOutcome sync_outcome() const { return {remote_name, remote_docstatus, payload_hash, attachment_sha256}; }
};

}  // namespace tovrin::erpnext
