#pragma once
// The Customer and billing Address documents a push creates for the invoice's client, the
// PIN-code and state checks run before an Address is made, and the statement that remembers the
// Address's name on the client.
#include <optional>
#include <string>

#include "db/shared_db.hpp"
#include "util/data_dirs.hpp"
#include "erpnext/config/erpnext_config.hpp"
#include "erpnext/client/erp_error.hpp"
#include "erpnext/client/erp_request.hpp"
#include "erpnext/mapping/push_inputs.hpp"

namespace tovrin::erpnext {

struct MappedDocument {
    SortedJson document;
    PathSegments route;
};

// Each refusal throws AppError with one sentence naming the client field to fix.
MappedDocument map_customer(const PushClient& client, const StoredErpnextConfig& settings, bool india_compliance);
void check_client_address(const PushClient& client);
MappedDocument map_address(const PushClient& client, const std::string& customer_name, bool india_compliance);

// Whether a client has any address field to send (line 1, address text, city or PIN).
bool client_has_address(const PushClient& client);

std::optional<ErpError> save_client_address(SharedDb& db, const std::string& address_name, std::int64_t client_id);

}  // namespace tovrin::erpnext
