#pragma once
// One issued invoice as the Sales Invoice document a push creates, refused before anything is
// sent when ERPNext would compute its figures differently from the issued PDF; and the
// comparison of a Sales Invoice already on the site with the local invoice.
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "erpnext/config/erpnext_config.hpp"
#include "erpnext/client/erp_error.hpp"
#include "erpnext/client/erp_request.hpp"
#include "erpnext/mapping/push_inputs.hpp"

namespace tovrin::erpnext {

struct SalesInvoiceInput {
    const Json* invoice = nullptr;  // the stored invoice as `load_invoice` answers it
    std::string customer;
    std::optional<std::string> customer_address;
    LineItemCodes item_codes;
    const StoredErpnextConfig* settings = nullptr;
    std::string supplier_state_code;
    bool supplier_registered = false;
    bool india_compliance = false;
};

struct SalesInvoiceDocument {
    SortedJson document;
    PathSegments route;
    bool newer_api = false;
};

// Throws AppError with one sentence naming the line or setting to fix.
SalesInvoiceDocument map_sales_invoice(const SalesInvoiceInput& input);

std::vector<std::string> unique_item_names(const Json& lines);
std::pair<std::string, std::string> split_first_line(std::string_view text);
void json_insert_nonblank(SortedJson& object, const char* key, std::string_view text);
SortedJson tax_row(const std::string& account, const std::string& label, const std::string& rate_text);

struct ExistingInvoiceMatch {
    std::string remote_name;
    std::int64_t docstatus = 0;
    std::int64_t total_paise = 0;
};
std::variant<ExistingInvoiceMatch, ErpError> check_existing_invoice(const std::string& remote_name, const Json& remote,
                                                                    const Json& invoice);
std::int64_t remote_docstatus_of(const Json& document);
std::optional<std::int64_t> remote_grand_total_paise(const Json& document);
ErpError total_conflict_error(const std::string& remote_name, const std::string& number, std::int64_t remote_paise,
                              std::int64_t local_paise);

}  // namespace tovrin::erpnext
