#pragma once
// The option lists of the ERPNext settings form: companies, the company's addresses, accounts,
// tax templates, naming series, item groups, units, cost centers, price lists, customer groups
// and territories, fetched from the site one after another.
#include <string>
#include <string_view>
#include <variant>

#include "erpnext/client/erp_client.hpp"

namespace tovrin::erpnext {

// The `OptionsResult` object, or the error that ended the whole load (auth, timeout, network,
// config, protocol).
std::variant<Json, ErpError> load_options(const ErpClient& client, const std::string& company);

// Number of characters of the names ERPNext makes from a naming series.
std::size_t series_name_length(std::string_view series);

// The naming series offered by a getdoctype answer for Sales Invoice.
Json naming_series_entries(const Json& answer);

}  // namespace tovrin::erpnext
