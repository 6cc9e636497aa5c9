#pragma once
// The connection test: are the credentials accepted, which Frappe, ERPNext and India
// Compliance versions run on the site, which features follow, and will the chosen accounts,
// addresses and invoice numbers work when invoices are pushed.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "erpnext/client/erp_client.hpp"

namespace tovrin::erpnext {

// What the test needs of the local data, read under the database lock.
struct LocalFacts {
    bool supplier_registered = true;
    std::vector<std::string> refused_numbers;  // at most five, in invoice id order
    std::optional<std::string> next_number;
};
LocalFacts read_local_facts(db::Connection& c);

struct SiteVersions {
    std::optional<std::string> frappe;
    std::optional<std::string> erpnext;
    std::optional<std::string> india_compliance;
};
SiteVersions parse_versions(const Json& answer);
std::optional<std::string> version_field(const Json& object, const std::string& key);
bool supports_v2_naming(const std::optional<std::string>& frappe_version);
bool gst_account_row_matches(const Json& row, const std::string& company);

// The `TestConnectionResult`, or the error that fails the test.
std::variant<Json, ErpError> run_connection_test(const ErpClient& client, const StoredErpnextConfig& settings,
                                                 const LocalFacts& facts);

}  // namespace tovrin::erpnext
