/*
 * Turns the stored ERPNext settings into an ErpClient that is ready to send. load_erpnext_client
 * reads the settings under the database lock, checks that they are complete and that the secret
 * belongs to the address, then hands them to build_erp_client, which composes the authorisation
 * text, decodes the extra certificates and creates the transport. Failures travel as ErpError
 * values up to load_erpnext_client, which throws them as AppError texts. The only shared state is
 * a process-wide tuning override behind a mutex; it is read once per build, so a change reaches
 * only clients built afterwards.
 */
#include "erpnext/client/erp_client.hpp"

#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "erpnext/client/site_address.hpp"
#include "util/digest.hpp"
#include "util/text.hpp"

namespace tovrin::erpnext {

namespace {

std::mutex& tuning_mutex() {
    static std::mutex m;
    return m;
}
std::optional<ClientTuning>& tuning_override() {
    static std::optional<ClientTuning> t;
    return t;
}

ErpError config_error(std::string message) { return erp_error_new(ErpErrorKind::config, std::move(message)); }

std::string_view strip_cr(std::string_view line) {
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

}  // namespace

// Passing nullopt brings the default tuning back. Clients already built keep the values they
// copied.
void set_client_tuning_for_tests(std::optional<ClientTuning> tuning) {
    std::lock_guard<std::mutex> g(tuning_mutex());
    tuning_override() = std::move(tuning);
}

// Returns a copy made under the lock, so the caller can use it without holding the mutex.
ClientTuning current_client_tuning() {
    std::lock_guard<std::mutex> g(tuning_mutex());
    return tuning_override().value_or(ClientTuning{});
}

void ErpClient::sleep(std::chrono::milliseconds d) const {
    if (sleeper) {
        sleeper(d);
    } else {
        std::this_thread::sleep_for(d);
    }
}

// Blank text is valid and gives an empty list, but text that holds no CERTIFICATE section is
// refused. One malformed section refuses the whole text, even when its label is not CERTIFICATE.
std::variant<std::vector<std::string>, ErpError> read_extra_ca_pem(std::string_view pem_text) {
    std::vector<std::string> certs;
    std::string text = trim(pem_text);
    if (text.empty()) return certs;
    // These views point into `text`, which must stay alive and unchanged until the sections are
    // read.
    std::vector<std::string_view> lines;
    std::string_view rest(text);
    while (true) {
        std::size_t nl = rest.find('\n');
        // Without a further newline nl is npos, so substr takes the whole remainder and the last
        // line is stored before the loop ends.
        lines.push_back(strip_cr(rest.substr(0, nl)));
        if (nl == std::string_view::npos) break;
        rest = rest.substr(nl + 1);
    }
    const ErpError not_pem = config_error("The extra CA certificate is not valid PEM.");
    constexpr std::string_view begin = "-----BEGIN ";
    constexpr std::string_view end = "-----END ";
    constexpr std::string_view dashes = "-----";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view line = lines[i];
        while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.remove_suffix(1);
        if (line.rfind(begin, 0) != 0) continue;  // text outside sections
        // The label is what remains between 11 leading and 5 trailing characters: "-----BEGIN
        // CERTIFICATE-----" has 27, which leaves the 11 of "CERTIFICATE".
        if (line.size() < begin.size() + dashes.size() || line.substr(line.size() - dashes.size()) != dashes) {
            return not_pem;
        }
        std::string label(line.substr(begin.size(), line.size() - begin.size() - dashes.size()));
        std::string end_line = std::string(end) + label + std::string(dashes);
        std::string body;
        std::size_t j = i + 1;
        bool closed = false;
        for (; j < lines.size(); ++j) {
            std::string_view l = lines[j];
            while (!l.empty() && (l.back() == ' ' || l.back() == '\t')) l.remove_suffix(1);
            while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
            if (l == end_line) {
                closed = true;
                break;
            }
            // The closing line must repeat the opening label exactly, so another BEGIN or a
            // different END inside an open section refuses the text.
            if (l.rfind(begin, 0) == 0 || l.rfind(end, 0) == 0) return not_pem;
            // Base64 has no colon, so such a line cannot be part of the body.
            if (l.find(':') != std::string_view::npos) continue;  // encapsulated header (Proc-Type ...)
            body.append(l);
        }
        if (!closed) return not_pem;
        std::vector<std::uint8_t> der;
        try {
            der = base64_decode(body);
        } catch (const AppError&) {
            return not_pem;
        }
        if (der.empty()) return not_pem;
        // Sections with other labels must decode too, but their bytes are dropped. The string here
        // is a byte container, not text.
        if (label == "CERTIFICATE") certs.emplace_back(der.begin(), der.end());
        // Continues at the closing line; the loop's own increment then steps past it.
        i = j;
    }
    if (certs.empty()) return config_error("The extra CA certificate field holds no certificate.");
    return certs;
}

// The order of the checks decides which problem the user sees first: address, credentials,
// characters, certificates, transport.
std::variant<ErpClient, ErpError> build_erp_client(const StoredErpnextConfig& config) {
    auto normalized = normalize_base_url(config.base_url);
    if (auto* e = std::get_if<ErpError>(&normalized)) return *e;
    std::string key = trim(config.api_key);
    if (key.empty() || config.api_secret.empty()) return config_error("Enter the API key and API secret.");
    std::string authorization = fmt::format("token {}:{}", key, config.api_secret);
    // Control bytes other than tab are refused because a line break would end the header early.
    // The cast matters: where char is signed, bytes of 128 and above would be negative and count
    // as control characters.
    for (char ch : authorization) {
        auto b = static_cast<unsigned char>(ch);
        if ((b < 32 && b != 9) || b == 127) {
            return config_error("The API key or secret contains characters that cannot be sent.");
        }
    }
    auto roots = read_extra_ca_pem(config.extra_ca_pem);
    if (auto* e = std::get_if<ErpError>(&roots)) return *e;

    ClientTuning tuning = current_client_tuning();
    TransportSettings settings;
    settings.authorization = std::move(authorization);
    settings.user_agent = kUserAgent;
    settings.extra_ca_der = std::get<std::vector<std::string>>(std::move(roots));
    settings.connect_timeout = tuning.connect_timeout;
    settings.read_timeout = tuning.read_timeout;
    settings.request_timeout = tuning.request_timeout;
    auto transport = HttpTransport::create(std::move(settings));
    if (auto* failure = std::get_if<std::string>(&transport)) {
        return config_error(fmt::format("Could not set up the HTTP client: {}", *failure));
    }

    ErpClient client;
    client.base_url = std::get<std::string>(std::move(normalized));
    // Moving the transport into a shared_ptr lets copies of the client share one transport.
    client.http_client = std::shared_ptr<HttpTransport>(std::get<std::unique_ptr<HttpTransport>>(std::move(transport)));
    // Both values are kept in the form that went into the header, so redact_secrets can find them
    // in an error text.
    client.secrets = {config.api_secret, key};
    client.connect_timeout = tuning.connect_timeout;
    client.read_timeout = tuning.read_timeout;
    client.request_timeout = tuning.request_timeout;
    client.retry_base_delay = tuning.retry_base_delay;
    client.retry_max_delay = tuning.retry_max_delay;
    client.max_retries = tuning.max_retries;
    client.sleeper = tuning.sleeper;
    return client;
}

ErpClient load_erpnext_client(SharedDb& db, const DataDirs& dirs) {
    auto protector = secret_protector_for(dirs);
    StoredErpnextConfig config =
        db.with([&](db::Connection& c) { return load_erpnext_config(c, *protector); });
    // The lock is released: nothing below runs under it.
    constexpr const char* not_set_up =
        "ERPNext is not set up yet: enter the address, API key and API secret in Settings.";
    if (is_blank(config.base_url) || is_blank(config.api_key) || config.api_secret.empty()) throw AppError(not_set_up);
    // A secret is only sent to the site it was entered for.
    auto normalized = normalize_base_url(config.base_url);
    // When the address cannot be normalised this comparison is skipped, and build_erp_client below
    // reports the address problem itself. When the address now names another site than the one
    // saved with the secret, the user gets the same text as for missing settings.
    if (auto* s = std::get_if<std::string>(&normalized); s != nullptr && site_key(*s) != config.api_secret_site) {
        throw AppError(not_set_up);
    }
    auto built = build_erp_client(config);
    if (auto* e = std::get_if<ErpError>(&built)) throw AppError(erp_error_text(*e));
    return std::get<ErpClient>(std::move(built));
}

}  // namespace tovrin::erpnext
