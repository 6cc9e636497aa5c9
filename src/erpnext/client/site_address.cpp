/*
 * Turns the address a user typed into the base URL for requests, or refuses it with a
 * configuration error, and derives a short key from an address. normalize_base_url supplies a
 * missing scheme, parses, then checks host, scheme and credentials in turn; is_local_host decides
 * where plain http is acceptable.
 */
#include "erpnext/client/site_address.hpp"

#include <fmt/format.h>

#include "erpnext/client/web_url.hpp"
#include "util/text.hpp"

namespace tovrin::erpnext {

namespace {

bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

ErpError refusal(std::string message) { return erp_error_new(ErpErrorKind::config, std::move(message)); }

}  // namespace

// Case and trailing dots are ignored, so "LocalHost." counts as local. Other loopback forms such
// as ::1 do not.
bool is_local_host(std::string_view host) {
    while (!host.empty() && host.back() == '.') host.remove_suffix(1);
    std::string h = to_lower_ascii(host);
    return h == "localhost" || h == "127.0.0.1" || ends_with(h, ".localhost") || ends_with(h, ".test");
}

std::variant<std::string, ErpError> normalize_base_url(std::string_view raw) {
    std::string text = trim(raw);
    if (text.empty()) return refusal("The ERPNext address is empty.");
    if (text.find("://") == std::string::npos) {
        std::size_t cut = text.find_first_of("/:");
        std::string_view host = std::string_view(text).substr(0, cut);
        text = std::string(is_local_host(host) ? "http" : "https") + "://" + text;
    }
    auto parsed = parse_web_url(text);
    if (auto* f = std::get_if<WebUrlError>(&parsed)) {
        return refusal(fmt::format("The ERPNext address is not valid: {}", f->description));
    }
    WebUrl url = std::get<WebUrl>(std::move(parsed));
    if (!url.host || url.host->empty()) return refusal("The ERPNext address has no host name.");
    if (url.scheme == "http") {
        if (!is_local_host(*url.host)) {
            return refusal(
                "Use an https:// address. Plain http is only allowed for localhost, 127.0.0.1, *.localhost and "
                "*.test.");
        }
    } else if (url.scheme != "https") {
        return refusal(fmt::format("Unsupported address scheme \"{}\"; use https://.", url.scheme));
    }
    if (!url.username.empty() || !url.password.empty()) {
        return refusal("Do not put credentials in the address; use the API key and secret fields.");
    }
    // Trailing slashes go, so differently typed forms of one address give the same base.
    std::string out = url.serialize(false);
    while (!out.empty() && out.back() == '/') out.pop_back();
    return out;
}

std::string site_key(std::string_view address) {
    std::string out;
    std::size_t start = 0;
    for (int piece = 0; piece < 3; ++piece) {
        std::size_t slash = address.find('/', start);
        if (piece) out.push_back('/');
        out.append(address.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return to_lower_ascii(out);
}

}  // namespace tovrin::erpnext
