#pragma once
// The HTTP transport under an ERPNext client: one libcurl easy handle, HTTP/1.1 only, http and
// https only, no redirects, the client's time-outs, proxies from the environment (loopback
// always direct), and extra trusted CA certificates added beside the system's roots.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "erpnext/client/erp_error.hpp"

namespace tovrin::erpnext {

struct TransportSettings {
    std::string authorization;             // the whole header value ("token key:secret")
    std::string user_agent;
    std::vector<std::string> extra_ca_der;  // DER bytes of each extra trusted root
    std::chrono::milliseconds connect_timeout{10000};
    std::chrono::milliseconds read_timeout{30000};
    std::chrono::milliseconds request_timeout{60000};
};

struct MultipartField {
    std::string name;
    std::string value;
};
struct MultipartFile {
    std::string field_name;
    std::string file_name;
    std::string content_type;
    std::string data;
};

struct HttpRequest {
    std::string method;  // "GET", "POST", "PUT" ...
    std::string url;
    std::optional<std::string> content_type;  // for a raw body
    std::optional<std::string> body;          // raw body
    std::vector<MultipartField> form_fields;  // a multipart body when `form_file` is set
    std::optional<MultipartFile> form_file;
    bool fresh_connection = false;  // never reuse or keep the connection (non-idempotent requests)
};

struct HttpAnswer {
    unsigned status = 0;
    std::optional<std::string> retry_after;   // raw header value
    std::optional<std::string> location;      // raw header value
    std::optional<std::string> content_type;  // raw header value
    std::string body;                         // raw bytes
};

using HttpOutcome = std::variant<HttpAnswer, TransportFailure>;

class HttpTransport {
public:
    // Builds the handle; a failure is described by its chain text.
    static std::variant<std::unique_ptr<HttpTransport>, std::string> create(TransportSettings settings);
    ~HttpTransport();
    HttpTransport(const HttpTransport&) = delete;
    HttpTransport& operator=(const HttpTransport&) = delete;

    HttpOutcome perform(const HttpRequest& request);

    // The proxy and no-proxy list a request to this URL would use (for tests and diagnostics).
    struct ProxyChoice {
        std::string proxy;     // "" for none
        std::string no_proxy;  // always includes the loopback names
    };
    static ProxyChoice proxy_for(const std::string& url);

private:
    HttpTransport() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The body as text: the charset named by the Content-Type (UTF-8 when none or unknown), a
// byte-order mark deciding and dropped, ill-formed sequences replaced.
std::string decode_body_text(const std::string& bytes, const std::optional<std::string>& content_type);

}  // namespace tovrin::erpnext
