#pragma once
// The client book: the Client record, its checks and normalisation, and the address composition.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/sqlite.hpp"
#include "util/strict_json.hpp"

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

// "c.id, c.name, ..., c.payment_terms_days, (SELECT COUNT(*) FROM invoices i WHERE i.client_id = c.id)"
extern const char* const kClientColumns;

Client read_client_row(const db::Row& row);
Json client_to_json(const Client& c);
// The `client` argument: `name` required, the rest with defaults; strict types.
Client client_from_json(const Json& v);

// Up to three lines joined with "\n": line 1, line 2, and "{city, state name} - {pincode}".
// The state name comes from the (trimmed) state code; an unknown code gives no name.
std::string compose_client_address(std::string_view line1, std::string_view line2, std::string_view city,
                                   std::string_view state_code, std::string_view pincode);

// Checks and normalises a client as save_client stores it; AppError with the first failing
// rule's text ("Client name is required", "Client GSTIN: ...", ...).
Client normalize_client(const Client& in);

// One client by id on a connection whose lock the caller holds.
std::optional<Client> load_client(db::Connection& c, std::int64_t id);

// save_client's work on a locked connection: validate, insert or update, read back.
Client save_client_locked(db::Connection& c, const Client& in);

}  // namespace tovrin
