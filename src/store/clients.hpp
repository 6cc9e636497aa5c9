#pragma once
// The client book: the Client record, its checks and normalisation, and the address composition.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "store/record_table.hpp"

namespace tovrin {

struct Client {
    std::optional<std::int64_t> id;  // null: a new client
    std::string name;
    std::string address;
    std::string gstin;
    std::string state_code;
    std::string po_number;
    std::string created_at;
    std::string address_line1;
    std::string address_line2;
    std::string city;
    std::string pincode;
    std::string gst_category = "unregistered";
    std::string default_notes;
    std::optional<std::int64_t> payment_terms_days;
    std::int64_t invoice_count = 0;  // counted on every read, never stored
};

// The `clients` table; `invoiceCount` is counted on every read. In JSON `name` is required and
// every other key may be absent; the list is in name order, ignoring case.
extern const RecordTable<Client> kClientTable;

// Up to three lines joined with "\n": line 1, line 2, and "{city, state name} - {pincode}".
// The state name comes from the (trimmed) state code; an unknown code gives no name.
std::string compose_client_address(std::string_view line1, std::string_view line2, std::string_view city,
                                   std::string_view state_code, std::string_view pincode);

// Checks and normalises a client as save_client stores it; AppError with the first failing
// rule's text ("Client name is required", "Client GSTIN: ...", ...).
Client normalize_client(const Client& in);

// save_client's work: check and normalise, insert or update, read back.
Client save_client(db::Connection& c, const Client& in);

}  // namespace tovrin
