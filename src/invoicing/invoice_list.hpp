#pragma once
// The invoice list with each invoice's payment position, and the GST ledger, newest first.
#include <string>

#include "db/sqlite.hpp"
#include "util/strict_json.hpp"

namespace tovrin::invoice {

// Every invoice as an `InvoiceListRow`, judged against `today` ("%Y-%m-%d" at UTC+05:30).
Json list_invoices(db::Connection& c, const std::string& today);

// Every invoice as a `LedgerRow`.
Json list_invoice_ledger(db::Connection& c);

}  // namespace tovrin::invoice
