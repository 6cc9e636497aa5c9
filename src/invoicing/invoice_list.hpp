#pragma once
// The invoice list with each invoice's payment position, and the GST ledger, newest first, each
// answered as JSON text written straight from the query (ten thousand invoices make megabytes).
#include <string>

#include "db/sqlite.hpp"

namespace tovrin::invoice {

// Every invoice as an `InvoiceListRow`, judged against `today` ("%Y-%m-%d" at UTC+05:30).
std::string list_invoices(db::Connection& c, const std::string& today);

// Every invoice as a `LedgerRow`.
std::string list_invoice_ledger(db::Connection& c);

}  // namespace tovrin::invoice
