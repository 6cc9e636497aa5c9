#pragma once
// A small parser for absolute web addresses, following the URL Standard for the schemes the
// ERPNext link needs (http and https; other special schemes and non-special ones are parsed
// far enough to be named). It lower-cases scheme and host, turns international host names
// into their ASCII form, parses IPv4 and IPv6 hosts, drops a default port and gives an empty
// path the path "/".
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace tovrin::erpnext {

struct WebUrl {
    std::string scheme;    // lower case, without ":"
    std::string username;  // percent-encoded
    std::string password;  // percent-encoded
    std::optional<std::string> host;  // serialised host (IPv6 in brackets); nullopt or "" when none
    std::optional<unsigned> port;     // nullopt for none or the scheme's default
    std::string path;                 // serialised path, starting with "/" for special schemes
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    bool special() const;
    std::string serialize(bool with_query_and_fragment = true) const;
};

// The failure descriptions: "empty host", "invalid international domain name",
// "invalid port number", "invalid IPv4 address", "invalid IPv6 address",
// "invalid domain character", "relative URL without a base".
struct WebUrlError {
    std::string description;
};

std::variant<WebUrl, WebUrlError> parse_web_url(std::string_view input);

// Percent-encodes one path segment as the URL Standard's path-segment setter does for http and
// https: the path percent-encode set plus "/", "%" and "\".
std::string encode_path_segment(std::string_view segment);
// application/x-www-form-urlencoded serialisation of one name or value (space as "+").
std::string form_urlencode(std::string_view text);

}  // namespace tovrin::erpnext
