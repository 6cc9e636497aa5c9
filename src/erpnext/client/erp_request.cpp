/*
 * Sends one request to the site and turns whatever comes back into a JSON value or an ErpError.
 * erp_request checks an upload's type, builds the URL once, then loops: perform, classify the
 * outcome, and either return or sleep and go round again. One counter serves every retry cause and
 * also drives the back-off. list_documents runs on top of that loop, while response_doc_name picks
 * a document name out of an answer. Server text quoted in an error goes through redact_secrets
 * first.
 */
#include "erpnext/client/erp_request.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "erpnext/client/web_url.hpp"
#include "util/text.hpp"

namespace tovrin::erpnext {

namespace {

bool printable_ascii_or_tab(std::string_view s) {
    for (char c : s) {
        auto b = static_cast<unsigned char>(c);
        if (!(b == '\t' || (b >= 0x20 && b <= 0x7E))) return false;
    }
    return true;
}

// Accepts the characters HTTP allows in a token. Space, control characters, DEL, bytes from 0x80
// up and the listed separators fail; the unsigned cast keeps high bytes from comparing as negative
// where char is signed.
bool is_token_char(char c) {
    auto b = static_cast<unsigned char>(c);
    if (b <= 0x20 || b >= 0x7F) return false;
    return std::string_view("()<>@,;:\\\"/[]?={}").find(c) == std::string_view::npos;
}

// The wait before the next try, with n the number of retries already made. A Retry-After value
// replaces the exponential delay, but retry_max_delay caps both, so a huge header value cannot
// stall the client for longer. With a base of 500 ms and no header, n = 0, 1 and 3 give 500, 1000
// and 4000 ms before the cap.
std::chrono::milliseconds backoff(const ErpClient& client, std::uint32_t n, std::optional<std::uint64_t> retry_after) {
    using ms = std::chrono::milliseconds;
    const auto max = static_cast<std::uint64_t>(client.retry_max_delay.count());
    std::uint64_t wait;
    if (retry_after) {
        // Seconds become milliseconds. A product that would overflow is pinned to the maximum
        // rather than wrapping round to a short wait; the cap then brings it down.
        wait = *retry_after > std::numeric_limits<std::uint64_t>::max() / 1000 ? std::numeric_limits<std::uint64_t>::max()
                                                                               : *retry_after * 1000;
    } else {
        std::uint64_t base = static_cast<std::uint64_t>(client.retry_base_delay.count());
        // The exponent stops at 10, so the factor is at most 1024 and the shift stays inside 64
        // bits however many retries are configured.
        std::uint64_t factor = std::uint64_t{1} << std::min<std::uint32_t>(n, 10);
        wait = base > std::numeric_limits<std::uint64_t>::max() / factor ? std::numeric_limits<std::uint64_t>::max()
                                                                          : base * factor;
    }
    return ms(static_cast<ms::rep>(std::min(wait, max)));
}

ErpError error_response(const ErpClient& client, unsigned status, const std::string& body_text) {
    ErpErrorKind kind;
    if (status == 400 || status == 417 || status == 422) {
        kind = ErpErrorKind::validation;
    } else if (status == 401) {
        kind = ErpErrorKind::auth;
    } else if (status == 403) {
        kind = ErpErrorKind::permission;
    } else if (status == 404) {
        kind = ErpErrorKind::not_found;
    } else if (status == 409) {
        kind = ErpErrorKind::duplicate;
    } else if (status == 429) {
        kind = ErpErrorKind::rate_limit;
    } else if (status >= 500 && status <= 599) {
        kind = ErpErrorKind::server;
    } else {
        kind = ErpErrorKind::other;
    }
    ServerMessage sm = extract_server_message(body_text);
    // The exception class in the body outranks the status: a DuplicateEntryError sent with status
    // 417 is reported as duplicate, not validation.
    if (sm.class_name && *sm.class_name == "DuplicateEntryError") kind = ErpErrorKind::duplicate;
    std::string message;
    if (sm.message) {
        message = *sm.message;
    } else {
        std::string_view reason = http_reason_phrase(status);
        message = reason.empty() ? fmt::format("HTTP {} unexpected response", status)
                                 : fmt::format("HTTP {} {}", status, reason);
    }
    ErpError e = erp_error_new(kind, std::move(message));
    e.status = static_cast<std::uint16_t>(status);
    e.exc_type = sm.class_name;
    return redact_secrets(std::move(e), client.secrets);
}

}  // namespace

std::string request_url(const std::string& base_url, const PathSegments& path, const QueryPairs& query) {
    std::string url = base_url;
    while (!url.empty() && url.back() == '/') url.pop_back();
    for (const auto& seg : path) {
        // Dot segments are dropped, because URL handling would resolve them and move the request
        // to another path: "api", "..", "x" gives /api/x.
        if (seg == "." || seg == "..") continue;
        url += "/" + encode_path_segment(seg);
    }
    if (!query.empty()) {
        url += "?";
        for (std::size_t i = 0; i < query.size(); ++i) {
            if (i) url += "&";
            // Name and value are encoded separately, so an "&" or "=" inside a JSON filter cannot
            // split the pair.
            url += form_urlencode(query[i].first) + "=" + form_urlencode(query[i].second);
        }
    }
    return url;
}

std::optional<std::uint64_t> parse_retry_after(std::string_view value) {
    if (!printable_ascii_or_tab(value)) return std::nullopt;
    std::string t = trim(value);
    std::string_view v(t);
    // One leading plus sign is accepted: "+5" gives 5 and "++5" gives nothing. The date form of
    // the header fails at its first letter, and the caller falls back to the exponential delay.
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    if (v.empty()) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : v) {
        if (c < '0' || c > '9') return std::nullopt;
        auto d = static_cast<std::uint64_t>(c - '0');
        // Tests for overflow before multiplying. With n = 1844674407370955161, a next digit of 5
        // just fits in 64 bits, while 6 is refused.
        if (n > (std::numeric_limits<std::uint64_t>::max() - d) / 10) return std::nullopt;
        n = n * 10 + d;
    }
    return n;
}

// An empty result means the type is acceptable. Only the part before the first semicolon is
// checked, so parameters pass unexamined; a space before the semicolon fails, as it is not a token
// character.
std::optional<std::string> mime_type_problem(std::string_view ct) {
    std::size_t semi = ct.find(';');
    std::string_view essence = ct.substr(0, semi);
    std::size_t slash = essence.find('/');
    auto token = [](std::string_view t) {
        return !t.empty() && std::all_of(t.begin(), t.end(), is_token_char);
    };
    if (slash == std::string_view::npos || !token(essence.substr(0, slash)) || !token(essence.substr(slash + 1))) {
        return fmt::format("\"{}\" is not a MIME type (type/subtype)", ct);
    }
    return std::nullopt;
}

std::variant<Json, ErpError> erp_request(const ErpClient& client, HttpMethod method, const PathSegments& path,
                                         const QueryPairs& query, const RequestBody& body, bool allow_retry) {
    // A malformed upload type is a configuration error, reported before anything is sent.
    if (const auto* up = std::get_if<UploadFile>(&body)) {
        if (auto problem = mime_type_problem(up->content_type)) {
            return erp_error_new(ErpErrorKind::config, fmt::format("Bad upload type: {}", *problem));
        }
    }
    const std::string url = request_url(client.base_url, path, query);
    std::uint32_t n = 0;
    while (true) {
        HttpRequest req;
        req.method = method == HttpMethod::get ? "GET" : method == HttpMethod::post ? "POST" : "PUT";
        req.url = url;
        // Anything but a read must never be resent by the transport on its own.
        req.fresh_connection = method != HttpMethod::get;
        if (const auto* j = std::get_if<Json>(&body)) {
            req.content_type = "application/json";
            req.body = to_json_text(*j);
        } else if (const auto* up = std::get_if<UploadFile>(&body)) {
            for (const auto& [k, v] : up->fields) req.form_fields.push_back({k, v});
            req.form_file = MultipartFile{"file", up->file_name, up->content_type, up->data};
        }

        HttpOutcome outcome = client.http_client->perform(req);
        // n counts retries of every kind together. With max_retries = 2 there are at most three
        // requests, even if a time-out is followed by a 429.
        const bool retry_left = n < client.max_retries;

        if (auto* failure = std::get_if<TransportFailure>(&outcome)) {
            // Only a time-out is tried again here, and only with allow_retry, since the server may
            // already have acted on a request whose answer never arrived. Other transport failures
            // return at once.
            if (failure->timed_out && allow_retry && retry_left) {
                client.sleep(backoff(client, n, std::nullopt));
                ++n;
                continue;
            }
            return classify_transport_error(client.secrets, *failure);
        }

        HttpAnswer& answer = std::get<HttpAnswer>(outcome);
        const unsigned status = answer.status;
        std::optional<std::uint64_t> retry_after;
        if (answer.retry_after) retry_after = parse_retry_after(*answer.retry_after);

        if (status >= 200 && status <= 299) {
            std::string text = decode_body_text(answer.body, answer.content_type);
            // A successful answer without content counts as success and yields JSON null, so
            // callers must be ready for a value that is not an object.
            if (is_blank(text)) return Json(nullptr);
            std::optional<Json> v = parse_json_loose(text);
            if (!v) {
                return erp_error_new(ErpErrorKind::protocol,
                                     "The server did not return JSON. Check the address: it should be the root of your "
                                     "ERPNext site.");
            }
            return std::move(*v);
        }
        // This branch ignores allow_retry: a 429 says the request was turned away for rate
        // reasons, so writes are repeated too. Once the retries are used up, it falls through to
        // error_response as rate_limit.
        if (status == 429 && retry_left) {
            client.sleep(backoff(client, n, retry_after));
            ++n;
            continue;
        }
        // A server error may come after part of the work was done, so unlike 429 it is repeated
        // only when the caller allows it.
        if (status >= 500 && status <= 599 && allow_retry && retry_left) {
            client.sleep(backoff(client, n, retry_after));
            ++n;
            continue;
        }
        if (status >= 300 && status <= 399) {
            // The target is quoted only if it is plain printable text; control characters or
            // non-ASCII bytes would otherwise end up in the message.
            std::string where = answer.location && printable_ascii_or_tab(*answer.location) ? *answer.location
                                                                                              : "another address";
            ErpError e = erp_error_new(ErpErrorKind::protocol,
                                       fmt::format("The server redirected the request to {}. Use the final address "
                                                   "(usually https://) in the ERPNext address field.",
                                                   where));
            return redact_secrets(std::move(e), client.secrets);
        }
        return error_response(client, status, decode_body_text(answer.body, answer.content_type));
    }
}

std::variant<std::vector<Json>, ErpError> list_documents(const ErpClient& client, const std::string& doctype,
                                                         const std::vector<std::string>& fields, const Json& filters,
                                                         const std::string& order_by) {
    Json field_list = Json::array();
    for (const auto& f : fields) field_list.push_back(f);
    // A limit_page_length of 0 asks for all rows instead of the server's default page.
    QueryPairs query = {{"fields", to_json_text(field_list)}, {"limit_page_length", "0"}, {"order_by", order_by}};
    if (!filters.is_null()) query.emplace_back("filters", to_json_text(filters));
    auto result = erp_request(client, HttpMethod::get, {"api", "resource", doctype}, query, std::monostate{}, true);
    if (auto* e = std::get_if<ErpError>(&result)) return *e;
    const Json& v = std::get<Json>(result);
    std::vector<Json> rows;
    // An answer without a "data" array gives an empty list, not an error, so callers cannot tell
    // it from a query that matched nothing.
    if (v.is_object()) {
        auto it = v.find("data");
        if (it != v.end() && it->is_array()) {
            for (const auto& row : *it) rows.push_back(row);
        }
    }
    return rows;
}

// Reads data.name, trimmed. A missing, non-string or blank name gives nothing, so a numeric name
// is not converted.
std::optional<std::string> response_doc_name(const Json& answer) {
    if (!answer.is_object()) return std::nullopt;
    auto data = answer.find("data");
    if (data == answer.end() || !data->is_object()) return std::nullopt;
    auto name = data->find("name");
    if (name == data->end() || !name->is_string()) return std::nullopt;
    std::string t = trim(name->get_ref<const std::string&>());
    if (t.empty()) return std::nullopt;
    return t;
}

}  // namespace tovrin::erpnext
