#pragma once
// Cancelling an issued invoice: it stays listed with status "cancelled", a time and a reason.
#include <cstdint>
#include <string>

#include "db/sqlite.hpp"
#include "util/strict_json.hpp"

namespace tovrin::invoice {

// Caller holds the lock. Answers the invoice record after cancelling.
Json cancel_invoice(db::Connection& c, std::int64_t id, const std::string& reason);

}  // namespace tovrin::invoice
