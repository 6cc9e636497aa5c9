#pragma once
// Issuing an invoice: the next number of the active series, every check of the input, the
// amounts in paise, frozen supplier, bank and render snapshots, all in one transaction.
#include <filesystem>
#include <string>

#include "db/sqlite.hpp"
#include "gst/invoice_input.hpp"
#include "util/strict_json.hpp"

namespace tovrin::invoice {

inline constexpr const char* kNoActiveSeries = "No active invoice series. Create one under Series.";

// The number the next issued invoice will get; nothing is reserved. Caller holds the lock.
std::string peek_next_invoice_number(db::Connection& c);

// Issues the invoice and answers the stored record. Caller holds the lock. Every refusal, and
// any failure up to and including reading the stored invoice back, leaves nothing behind: no
// invoice, no client, no advanced counter, the draft still there.
Json issue_invoice(db::Connection& c, const std::filesystem::path& data_dir, const gst::InvoiceInput& input,
                   const Json& render_prefs);

}  // namespace tovrin::invoice
