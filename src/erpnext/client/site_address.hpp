#pragma once
// The ERPNext site address: how a typed address is normalised or refused, which hosts count as
// local (and may use plain http), and the key by which two addresses name the same site.
#include <string>
#include <string_view>
#include <variant>

#include "erpnext/client/erp_error.hpp"

namespace tovrin::erpnext {

// The normalised address (scheme, host, non-default port, path; no query, fragment or trailing
// "/"), or an error of kind config.
std::variant<std::string, ErpError> normalize_base_url(std::string_view text);

bool is_local_host(std::string_view host);

// "scheme://host[:port]" in lower case: the first three "/"-pieces of the address.
std::string site_key(std::string_view address);

}  // namespace tovrin::erpnext
