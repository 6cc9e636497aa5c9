#pragma once
// The network half of one invoice push: Customer, Address, Sales Invoice, submit and the PDF,
// always in that order, never holding the database lock during a request.
#include <optional>
#include <string>
#include <string_view>

#include "db/shared_db.hpp"
#include "util/data_dirs.hpp"
#include "erpnext/client/erp_client.hpp"
#include "erpnext/push/push_state.hpp"

namespace tovrin::erpnext {

// "INV/2025-26/007" -> "INV-2025-26-007.pdf"; "invoice.pdf" when nothing usable is left.
std::string pdf_file_name(std::string_view number);

// SHA-256 of the document as compact JSON with sorted keys.
std::string payload_hash(const SortedJson& document);

// "Tovrin invoice {number}", the start of the remarks of a Sales Invoice made by a push.
std::string remark_key(std::string_view number);

// Runs the remote steps; nothing on success, else the error that ended them. `outcome` holds
// what was learned either way.
std::optional<ErpError> push_invoice_remote(SharedDb& db, const ErpClient& client, const PushInputs& inputs,
                                            PushOutcome& outcome);

}  // namespace tovrin::erpnext
