#pragma once
// What an invoice push gathers locally before it talks to the site: the client as stored (or
// as frozen on the invoice), each line's ERPNext item code from the item presets, and two facts
// of the saved connection-test result.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/sqlite.hpp"
#include "store/clients.hpp"
#include "util/strict_json.hpp"

namespace tovrin::erpnext {

// The client as stored, with the names of its ERPNext customer and address once they exist.
struct PushClient : Client {
    std::optional<std::string> erpnext_customer;
    std::optional<std::string> erpnext_address;

    bool saved() const { return id.has_value(); }
};

using LineItemCodes = std::vector<std::optional<std::string>>;

// `invoice` is the stored invoice as `load_invoice` answers it. The caller holds the lock.
PushClient load_client_row(db::Connection& c, const Json& invoice);
LineItemCodes load_item_codes(db::Connection& c, const Json& lines);

bool has_detect_result(const std::string& stored);
std::optional<bool> detected_india_compliance(const std::string& stored);
bool is_registered_client(const PushClient& client);

// Full Unicode lower-casing, code point by code point.
std::string lower_unicode(std::string_view text);

}  // namespace tovrin::erpnext
