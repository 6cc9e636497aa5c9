#pragma once
// The stored invoice as one record: every column of the invoice row in camelCase, its lines
// and the payment summary. The issue, cancel, detail, export and ERPNext paths all read it here.
#include <cstdint>
#include <string>

#include "db/sqlite.hpp"
#include "util/strict_json.hpp"

namespace tovrin::invoice {

// Loads invoice `id` as the `Invoice` record (keys in the record's order). The caller holds
// the database lock. An unknown id fails with "Query returned no rows"; other database
// failures pass their display text through.
Json load_invoice(db::Connection& c, std::int64_t id);
// The same, judged against a given "today" ("%Y-%m-%d" at UTC+05:30).
Json load_invoice(db::Connection& c, std::int64_t id, const std::string& today);

// One line of an invoice from the columns id, description, mode, rate, unit, quantity,
// amount, sort_order, hsn_sac (in that order).
Json read_invoice_item_row(const db::Row& row);

}  // namespace tovrin::invoice
