#pragma once
// Every exchange with the ERPNext site: the request address from path segments and query pairs,
// JSON or multipart bodies, retries with a bounded back-off, and the answer as a JSON value or
// an ErpError of the right kind.
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "erpnext/client/erp_client.hpp"

namespace tovrin::erpnext {

enum class HttpMethod { get, post, put };

struct UploadFile {
    std::string file_name;
    std::string content_type;
    std::string data;
    std::vector<std::pair<std::string, std::string>> fields;
};

using RequestBody = std::variant<std::monostate, Json, UploadFile>;
using QueryPairs = std::vector<std::pair<std::string, std::string>>;
using PathSegments = std::vector<std::string>;

std::string request_url(const std::string& base_url, const PathSegments& path, const QueryPairs& query);

// Retry-After as whole seconds, or nothing when unusable.
std::optional<std::uint64_t> parse_retry_after(std::string_view value);

std::variant<Json, ErpError> erp_request(const ErpClient& client, HttpMethod method, const PathSegments& path,
                                         const QueryPairs& query, const RequestBody& body, bool allow_retry);

std::variant<std::vector<Json>, ErpError> list_documents(const ErpClient& client, const std::string& doctype,
                                                         const std::vector<std::string>& fields, const Json& filters,
                                                         const std::string& order_by);

std::optional<std::string> response_doc_name(const Json& answer);

// Whether a text is a MIME type (type "/" subtype, optional parameters); the problem otherwise.
std::optional<std::string> mime_type_problem(std::string_view content_type);

}  // namespace tovrin::erpnext
