#pragma once
// One recorded payment as a submitted Payment Entry against the Sales Invoice an earlier push
// created: ERPNext's own draft, edited only where the local payment fixes it.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "db/shared_db.hpp"
#include "util/data_dirs.hpp"
#include "erpnext/client/erp_client.hpp"

namespace tovrin::erpnext {

struct PaymentFacts {
    std::string invoice_number;
    std::string remote_invoice;  // the Sales Invoice's name in ERPNext
    std::string paid_on;
    std::string reference;
    std::string tds_account;  // trimmed
    std::string cost_center;
    std::int64_t payment_id = 0;
    std::int64_t amount_paise = 0;
    std::int64_t tds_paise = 0;
};

// The text of `remarks`, which names this payment exactly.
std::string payment_remarks(const PaymentFacts& facts);

// The draft edited for sending, or the refusal's text.
std::variant<SortedJson, std::string> prepare_payment_entry(const Json& draft, const PaymentFacts& facts);

std::optional<ErpError> save_payment_entry_name(SharedDb& db, const std::string& entry_name, std::int64_t payment_id);

// The whole push of one payment with an already loaded client; answers the `PaymentPushResult`.
Json push_payment(SharedDb& db, const DataDirs& dirs, const ErpClient& client, std::int64_t payment_id);

}  // namespace tovrin::erpnext
