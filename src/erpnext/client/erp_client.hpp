#pragma once
// One ERPNext site's client: the normalised address, an HTTP transport that carries the token
// authorisation, the JSON and user-agent headers, the time-outs and any extra trusted CA
// certificates, the credentials kept for redaction, and the retry parameters.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "db/shared_db.hpp"
#include "util/data_dirs.hpp"
#include "erpnext/config/erpnext_config.hpp"
#include "erpnext/client/erp_error.hpp"
#include "erpnext/client/http_transport.hpp"

namespace tovrin::erpnext {

inline constexpr const char* kUserAgent = "Tovrin/1.2.0";

using Sleeper = std::function<void(std::chrono::milliseconds)>;

// Time-outs and retry parameters of a client. Tests replace them process-wide (short
// time-outs, a sleeper that records the waits instead of sleeping).
struct ClientTuning {
    std::chrono::milliseconds connect_timeout{10000};
    std::chrono::milliseconds read_timeout{30000};
    std::chrono::milliseconds request_timeout{60000};
    std::chrono::milliseconds retry_base_delay{500};
    std::chrono::milliseconds retry_max_delay{8000};
    std::uint32_t max_retries = 3;
    Sleeper sleeper;  // empty: the thread sleeps
};
void set_client_tuning_for_tests(std::optional<ClientTuning> tuning);
ClientTuning current_client_tuning();

struct ErpClient {
    std::string base_url;
    std::shared_ptr<HttpTransport> http_client;
    std::vector<std::string> secrets;  // the secret as held, the key trimmed
    std::chrono::milliseconds connect_timeout{10000};
    std::chrono::milliseconds read_timeout{30000};
    std::chrono::milliseconds request_timeout{60000};
    std::chrono::milliseconds retry_base_delay{500};
    std::chrono::milliseconds retry_max_delay{8000};
    std::uint32_t max_retries = 3;
    Sleeper sleeper;

    void sleep(std::chrono::milliseconds d) const;
};

// Reads base_url, api_key, api_secret and extra_ca_pem; sends nothing.
std::variant<ErpClient, ErpError> build_erp_client(const StoredErpnextConfig& config);

// The client of the stored settings (the push commands); failures are texts.
ErpClient load_erpnext_client(SharedDb& db, const DataDirs& dirs);

// The DER bytes of each CERTIFICATE section of a PEM text, or a refusal of kind config.
std::variant<std::vector<std::string>, ErpError> read_extra_ca_pem(std::string_view pem);

}  // namespace tovrin::erpnext
