/*
 * Turns address text into a WebUrl, or into a failure with a fixed description, and encodes text
 * for paths and forms. parse_web_url drives the work: it trims the input, reads the scheme and
 * from it picks one of three routes, namely a special scheme with a host, "//" with an opaque
 * host, or a bare opaque path. On the two host routes split_authority cuts the text, the host and
 * port helpers check the pieces, and the path is then resolved segment by segment. The helpers
 * keep no state between calls, and the first Failure ends the parse.
 */
#include "erpnext/client/web_url.hpp"

#include <array>
#include <cstdint>
#include <vector>

#include <fmt/format.h>

#include "util/text.hpp"
#include "util/utf8_codec.hpp"

namespace tovrin::erpnext {

namespace {

using Failure = WebUrlError;

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
// The caller must have checked is_hex first: any other character falls through to the last line
// and gives a meaningless number.
int hex_value(char c) {
    if (is_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return c - 'A' + 10;
}

std::optional<unsigned> default_port(std::string_view scheme) {
    if (scheme == "http" || scheme == "ws") return 80;
    if (scheme == "https" || scheme == "wss") return 443;
    if (scheme == "ftp") return 21;
    return std::nullopt;
}

// Special schemes also accept "\" as a path separator and get "/" for an empty path. "file"
// belongs here although default_port has no entry for it.
bool is_special_scheme(std::string_view s) {
    return s == "http" || s == "https" || s == "ws" || s == "wss" || s == "ftp" || s == "file";
}

void percent_encode_byte(std::string& out, unsigned char b) { out += fmt::format("%{:02X}", b); }

// Bytes of a multi-byte UTF-8 character all lie above 0x7E, so each one is encoded by itself: "é"
// becomes "%C3%A9".
bool in_c0_control_set(unsigned char b) { return b < 0x20 || b > 0x7E; }
// "%" is not in the set, so escapes already present in a path survive: "a%20b" stays as it is, and
// "a b" becomes the same text.
bool in_path_set(unsigned char b) {
    return in_c0_control_set(b) || b == ' ' || b == '"' || b == '#' || b == '<' || b == '>' || b == '?' ||
           b == '`' || b == '{' || b == '}';
}
// Adds the characters that delimit an authority, so a "@" or ":" inside a name or password cannot
// be read as a separator once serialised. The range from "[" to "^" also takes in "\" and "]".
bool in_userinfo_set(unsigned char b) {
    return in_path_set(b) || b == '/' || b == ':' || b == ';' || b == '=' || b == '@' || (b >= '[' && b <= '^') ||
           b == '|';
}

// The predicate must see the byte as unsigned: plain char may be negative from 0x80 up, and the
// sets compare against 0x7E.
template <typename Pred>
std::string encode_with(std::string_view s, Pred in_set) {
    std::string out;
    for (char c : s) {
        auto b = static_cast<unsigned char>(c);
        if (in_set(b)) {
            percent_encode_byte(out, b);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string percent_decode_bytes(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        // The bound keeps both digits inside the text. An incomplete or malformed escape such as
        // "%4" or "%zz" is copied unchanged rather than refused.
        if (s[i] == '%' && i + 2 < s.size() && is_hex(s[i + 1]) && is_hex(s[i + 2])) {
            out.push_back(static_cast<char>(hex_value(s[i + 1]) * 16 + hex_value(s[i + 2])));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

bool forbidden_host_code_point(unsigned char b) {
    switch (b) {
        case 0: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':': case '<': case '>':
        case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
            return true;
        default:
            return false;
    }
}
// Stricter than the opaque host rule: "%" is refused too, since a domain has already been
// percent-decoded when it is tested, and a "%" left over would be ambiguous.
bool forbidden_domain_code_point(unsigned char b) {
    return forbidden_host_code_point(b) || b < 0x20 || b == '%' || b == 0x7F;
}

// --- IPv6 -------------------------------------------------------------------------------

std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view in) {
    // The pieces are filled from the left. piece is the next free slot, and compress is the slot
    // just after the "::" gap, or -1 while no gap has been seen.
    std::array<std::uint16_t, 8> address{};
    int piece = 0;
    int compress = -1;
    std::size_t p = 0;
    // Reading past the end gives NUL, which is neither digit, colon nor dot, so the look-ahead
    // below needs no bounds checks of its own.
    auto at = [&](std::size_t i) -> char { return i < in.size() ? in[i] : '\0'; };
    // A leading colon is valid only as "::". The gap takes up at least one zero piece, hence the
    // step of piece to 1.
    if (at(p) == ':') {
        if (at(p + 1) != ':') return std::nullopt;
        p += 2;
        ++piece;
        compress = piece;
    }
    while (p < in.size()) {
        if (piece == 8) return std::nullopt;
        if (at(p) == ':') {
            // With a second "::" the length of each gap could not be told, so it is refused.
            if (compress != -1) return std::nullopt;
            ++p;
            ++piece;
            compress = piece;
            continue;
        }
        unsigned value = 0;
        int length = 0;
        while (length < 4 && is_hex(at(p))) {
            value = value * 16 + static_cast<unsigned>(hex_value(at(p)));
            ++p;
            ++length;
        }
        // A dot shows that the digits just read begin a dotted IPv4 tail. They were read as hex,
        // so p goes back to read them again as decimal. The tail fills two pieces, so it may start
        // at piece 6 at the latest.
        if (at(p) == '.') {
            if (length == 0) return std::nullopt;
            p -= static_cast<std::size_t>(length);
            if (piece > 6) return std::nullopt;
            int numbers_seen = 0;
            while (p < in.size()) {
                int ipv4_piece = -1;
                if (numbers_seen > 0) {
                    if (at(p) == '.' && numbers_seen < 4) {
                        ++p;
                    } else {
                        return std::nullopt;
                    }
                }
                if (!is_digit(at(p))) return std::nullopt;
                while (is_digit(at(p))) {
                    int number = at(p) - '0';
                    // -1 means no digit yet, which keeps it apart from a real 0. A digit after a
                    // leading 0 is refused, so "01" fails while "0" passes.
                    if (ipv4_piece == -1) {
                        ipv4_piece = number;
                    } else if (ipv4_piece == 0) {
                        return std::nullopt;
                    } else {
                        ipv4_piece = ipv4_piece * 10 + number;
                    }
                    if (ipv4_piece > 255) return std::nullopt;
                    ++p;
                }
                address[static_cast<std::size_t>(piece)] =
                    static_cast<std::uint16_t>(address[static_cast<std::size_t>(piece)] * 0x100 + ipv4_piece);
                ++numbers_seen;
                if (numbers_seen == 2 || numbers_seen == 4) ++piece;
            }
            if (numbers_seen != 4) return std::nullopt;
            break;
        } else if (at(p) == ':') {
            ++p;
            // A single colon must be followed by something, so "1:" fails. In "1::" the second
            // colon is handled at the top of the loop.
            if (p >= in.size()) return std::nullopt;
        } else if (p < in.size()) {
            return std::nullopt;
        }
        address[static_cast<std::size_t>(piece)] = static_cast<std::uint16_t>(value);
        ++piece;
    }
    // Moves the pieces after the gap to the end, last one first. For "::1" the 1 sits in slot 1
    // with compress 1 and piece 2, so one swap puts it in slot 7 and leaves zeros before it.
    // Without a gap exactly eight pieces are required.
    if (compress != -1) {
        int swaps = piece - compress;
        piece = 7;
        while (piece != 0 && swaps > 0) {
            std::swap(address[static_cast<std::size_t>(piece)], address[static_cast<std::size_t>(compress + swaps - 1)]);
            --piece;
            --swaps;
        }
    } else if (piece != 8) {
        return std::nullopt;
    }
    return address;
}

std::string serialize_ipv6(const std::array<std::uint16_t, 8>& a) {
    // Starting at length 1 means that a lone zero piece is written out as "0". The strict
    // comparison further down keeps the first of two equally long runs.
    int best_start = -1, best_len = 1;
    for (int i = 0; i < 8;) {
        if (a[static_cast<std::size_t>(i)] != 0) {
            ++i;
            continue;
        }
        int j = i;
        while (j < 8 && a[static_cast<std::size_t>(j)] == 0) ++j;
        if (j - i > best_len) {
            best_start = i;
            best_len = j - i;
        }
        i = j;
    }
    std::string out = "[";
    bool ignore0 = false;
    for (int i = 0; i < 8; ++i) {
        if (ignore0 && a[static_cast<std::size_t>(i)] == 0) continue;
        ignore0 = false;
        if (best_start == i) {
            // Past the start, the preceding piece has already written one colon, so a second one
            // completes the gap: 1,0,0,0,0,0,0,1 gives "[1::1]".
            out += i == 0 ? "::" : ":";
            ignore0 = true;
            continue;
        }
        out += fmt::format("{:x}", a[static_cast<std::size_t>(i)]);
        if (i != 7) out += ":";
    }
    out += "]";
    return out;
}

// --- IPv4 -------------------------------------------------------------------------------

bool ends_in_a_number(std::string_view host) {
    // Only the last label decides. If it looks numeric, parse_special_host demands a valid IPv4
    // address, so "example.1" is refused instead of being taken as a name.
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = host.find('.', start);
        parts.push_back(host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    // One trailing dot is ignored, so "1.2.3.4." is judged by its "4".
    if (parts.back().empty()) {
        if (parts.size() == 1) return false;
        parts.pop_back();
    }
    std::string_view last = parts.back();
    if (!last.empty()) {
        bool digits = true;
        for (char c : last) digits = digits && is_digit(c);
        if (digits) return true;
    }
    // A bare "0x" counts as a number as well; parse_ipv4_number reads it as 0.
    if (last.size() >= 2 && last[0] == '0' && (last[1] == 'x' || last[1] == 'X')) {
        for (char c : last.substr(2)) {
            if (!is_hex(c)) return false;
        }
        return true;
    }
    return false;
}

// The prefix sets the radix: "10" is 10, "010" is 8 and "0x10" is 16. "08" gives nothing because 8
// is not an octal digit, and a single "0" stays decimal.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view s) {
    if (s.empty()) return std::nullopt;
    unsigned radix = 10;
    if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        radix = 16;
        s.remove_prefix(2);
    } else if (s.size() >= 2 && s[0] == '0') {
        radix = 8;
        s.remove_prefix(1);
    }
    std::uint64_t v = 0;
    for (char c : s) {
        unsigned d;
        if (radix == 16) {
            if (!is_hex(c)) return std::nullopt;
            d = static_cast<unsigned>(hex_value(c));
        } else {
            if (!is_digit(c)) return std::nullopt;
            d = static_cast<unsigned>(c - '0');
            if (d >= radix) return std::nullopt;
        }
        v = v * radix + d;
        if (v > 0xFFFFFFFFFFull) v = 0xFFFFFFFFFFull;  // saturate: anything this big is refused
    }
    return v;
}

// Accepts one to four numbers and writes the dotted form. An empty part in the middle, as in
// "1..2", fails in parse_ipv4_number.
std::optional<std::string> parse_ipv4(std::string_view host) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        std::size_t dot = host.find('.', start);
        parts.push_back(host.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    if (parts.back().empty() && parts.size() > 1) parts.pop_back();
    if (parts.size() > 4) return std::nullopt;
    std::vector<std::uint64_t> numbers;
    for (auto p : parts) {
        auto n = parse_ipv4_number(p);
        if (!n) return std::nullopt;
        numbers.push_back(*n);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        if (numbers[i] > 255) return std::nullopt;
    }
    std::uint64_t limit = 1;
    for (std::size_t i = 0; i < 5 - numbers.size(); ++i) limit *= 256;
    if (numbers.back() >= limit) return std::nullopt;
    std::uint64_t ipv4 = numbers.back();
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
        std::uint64_t mul = 1;
        for (std::size_t k = 0; k < 3 - i; ++k) mul *= 256;
        ipv4 += numbers[i] * mul;
    }
    return fmt::format("{}.{}.{}.{}", (ipv4 >> 24) & 0xFF, (ipv4 >> 16) & 0xFF, (ipv4 >> 8) & 0xFF, ipv4 & 0xFF);
}

// --- International names ----------------------------------------------------------------

char32_t simple_lower(char32_t c) {
    // Covers ASCII, Latin, Greek and Cyrillic ranges by fixed offsets; characters outside them are
    // returned unchanged. 0xD7 is the multiplication sign, which has no lower case.
    if (c >= 'A' && c <= 'Z') return c + 32;
    if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Capital and small letters alternate in this block, but the parity flips in two
        // stretches: U+0100 maps to U+0101, while U+0141 maps to U+0142.
        bool even_upper = !((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E));
        if (even_upper && c % 2 == 0) return c + 1;
        if (!even_upper && c % 2 == 1) return c + 1;
        return c;
    }
    if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 32;
    if (c >= 0x410 && c <= 0x42F) return c + 32;
    if (c >= 0x400 && c <= 0x40F) return c + 80;
    return c;
}

// Encodes one label without the "xn--" prefix. The ASCII characters come first, then a "-" if
// there were any, then the others as variable-length numbers in ascending code point order:
// "bücher" gives "bcher-kva".
std::optional<std::string> punycode_encode(const std::u32string& input) {
    const std::uint32_t base = 36, tmin = 1, tmax = 26, skew = 38, damp = 700;
    std::uint32_t n = 128, delta = 0, bias = 72;
    std::string out;
    for (char32_t c : input) {
        if (c < 0x80) out.push_back(static_cast<char>(c));
    }
    std::uint32_t h = static_cast<std::uint32_t>(out.size());
    // h counts the characters handled so far and grows, while b keeps the ASCII count, so h == b
    // marks the first non-ASCII character for adapt.
    std::uint32_t b = h;
    if (b > 0) out.push_back('-');
    auto digit = [](std::uint32_t d) -> char { return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26)); };
    // Tunes the digit thresholds to the size of the last delta. The first delta is damped much
    // more strongly because it usually spans the jump from ASCII to the script in use.
    auto adapt = [&](std::uint32_t d, std::uint32_t numpoints, bool first) {
        d = first ? d / damp : d / 2;
        d += d / numpoints;
        std::uint32_t k = 0;
        while (d > ((base - tmin) * tmax) / 2) {
            d /= base - tmin;
            k += base;
        }
        return k + (((base - tmin + 1) * d) / (d + skew));
    };
    while (h < input.size()) {
        std::uint32_t m = 0xFFFFFFFF;
        for (char32_t c : input) {
            if (c >= n && c < m) m = static_cast<std::uint32_t>(c);
        }
        // Tests by division before multiplying, so that delta cannot wrap around and yield a wrong
        // but plausible label.
        if ((m - n) > (0xFFFFFFFF - delta) / (h + 1)) return std::nullopt;
        delta += (m - n) * (h + 1);
        n = m;
        for (char32_t c : input) {
            if (c < n) {
                if (++delta == 0) return std::nullopt;
            }
            if (c == n) {
                // Writes delta in base 36 with a threshold for each digit. For "bücher" delta is
                // 745: the first digit is 1 + 744 % 35 = 10, "k", then 1 + 21 - 1 = 21, "v", and
                // the remaining 0 gives "a".
                std::uint32_t q = delta;
                for (std::uint32_t k = base;; k += base) {
                    std::uint32_t t = k <= bias ? tmin : (k >= bias + tmax ? tmax : k - bias);
                    if (q < t) break;
                    out.push_back(digit(t + (q - t) % (base - t)));
                    q = (q - t) / (base - t);
                }
                out.push_back(digit(q));
                bias = adapt(delta, h + 1, h == b);
                delta = 0;
                ++h;
            }
        }
        ++delta;
        ++n;
    }
    return out;
}

std::variant<std::string, Failure> domain_to_ascii(std::string_view domain) {
    // The bytes may come from percent-decoding and need not be UTF-8, so they are checked before
    // the decoding loop relies on them.
    if (!is_valid_utf8(domain)) return Failure{"invalid international domain name"};
    std::u32string cps;
    for (std::size_t i = 0; i < domain.size();) {
        char32_t cp;
        std::size_t n = utf8_decode_at(domain, i, cp);
        i += n;
        // Ideographic and full-width full stops separate labels like ".", so they have to be
        // mapped before the split below.
        if (cp == 0x3002 || cp == 0xFF0E || cp == 0xFF61) cp = '.';
        if (cp == 0xAD || cp == 0x200B || cp == 0x200C || cp == 0x200D || cp == 0xFEFF) continue;  // mapped away
        // ASCII controls and spaces are let through here; parse_special_host refuses them in the
        // finished host.
        if (cp == 0xFFFD || (cp >= 0x80 && (cp < 0xA0 || is_unicode_white_space(cp)))) {
            return Failure{"invalid international domain name"};
        }
        cps.push_back(simple_lower(cp));
    }
    std::string out;
    std::u32string label;
    // Ends one label. Each label is encoded on its own, so "bücher.example" becomes
    // "xn--bcher-kva.example" with the ASCII label untouched. An empty label adds nothing.
    auto flush = [&]() -> bool {
        bool ascii = true;
        for (char32_t c : label) ascii = ascii && c < 0x80;
        if (ascii) {
            for (char32_t c : label) out.push_back(static_cast<char>(c));
        } else {
            auto encoded = punycode_encode(label);
            if (!encoded) return false;
            out += "xn--" + *encoded;
        }
        label.clear();
        return true;
    };
    for (char32_t c : cps) {
        if (c == '.') {
            if (!flush()) return Failure{"invalid international domain name"};
            out.push_back('.');
        } else {
            label.push_back(c);
        }
    }
    if (!flush()) return Failure{"invalid international domain name"};
    return out;
}

// Decoding comes before every check, so an escaped character is judged like a typed one:
// "%65xample" gives "example", and "a%2Fb" is refused for its "/".
std::variant<std::string, Failure> parse_special_host(std::string_view input) {
    if (!input.empty() && input.front() == '[') {
        if (input.back() != ']') return Failure{"invalid IPv6 address"};
        auto a = parse_ipv6(input.substr(1, input.size() - 2));
        if (!a) return Failure{"invalid IPv6 address"};
        return serialize_ipv6(*a);
    }
    std::string domain = percent_decode_bytes(input);
    auto ascii = domain_to_ascii(domain);
    if (auto* f = std::get_if<Failure>(&ascii)) return *f;
    std::string host = std::get<std::string>(ascii);
    // Reached also when the text was not empty but held only characters that are mapped away, such
    // as a lone soft hyphen.
    if (host.empty()) return Failure{"empty host"};
    for (char c : host) {
        if (forbidden_domain_code_point(static_cast<unsigned char>(c))) return Failure{"invalid domain character"};
    }
    // Runs on the mapped host, so full-width dots in an IPv4 address have already become "." here.
    if (ends_in_a_number(host)) {
        auto v4 = parse_ipv4(host);
        if (!v4) return Failure{"invalid IPv4 address"};
        return *v4;
    }
    return host;
}

// Hosts of other schemes are neither decoded nor lower-cased. Existing escapes stay, and non-ASCII
// bytes are percent-encoded instead of going through punycode.
std::variant<std::string, Failure> parse_opaque_host(std::string_view input) {
    if (!input.empty() && input.front() == '[') {
        if (input.back() != ']') return Failure{"invalid IPv6 address"};
        auto a = parse_ipv6(input.substr(1, input.size() - 2));
        if (!a) return Failure{"invalid IPv6 address"};
        return serialize_ipv6(*a);
    }
    for (char c : input) {
        if (forbidden_host_code_point(static_cast<unsigned char>(c))) return Failure{"invalid domain character"};
    }
    return encode_with(input, in_c0_control_set);
}

// The escaped spellings count as dots too; otherwise "%2e%2e" would stay in the path as an
// ordinary segment.
bool is_single_dot(std::string_view s) { return s == "." || iequals_ascii(s, "%2e"); }
bool is_double_dot(std::string_view s) {
    return s == ".." || iequals_ascii(s, ".%2e") || iequals_ascii(s, "%2e.") || iequals_ascii(s, "%2e%2e");
}

// Splits authority text into user info, host and port text.
struct Authority {
    // The name and password are already encoded when stored here; host and port are still raw
    // text. An absent port and an empty one are kept apart, though parse_port treats them alike.
    bool has_userinfo = false;
    std::string username, password;
    std::string host;
    std::optional<std::string> port;
};

Authority split_authority(std::string_view a) {
    Authority out;
    // The last "@" ends the user info, so "a@b@host" has the user name "a%40b" and the host
    // "host".
    std::size_t at = a.rfind('@');
    if (at != std::string_view::npos) {
        out.has_userinfo = true;
        std::string_view ui = a.substr(0, at);
        // The first colon splits name from password, and later ones belong to the password.
        // Without a colon, substr(0, npos) takes the whole text as the name.
        std::size_t colon = ui.find(':');
        out.username = encode_with(ui.substr(0, colon), in_userinfo_set);
        if (colon != std::string_view::npos) out.password = encode_with(ui.substr(colon + 1), in_userinfo_set);
        a = a.substr(at + 1);
    }
    bool in_brackets = false;
    std::size_t colon = std::string_view::npos;
    // Colons inside brackets belong to an IPv6 address: "[::1]:8080" gives host "[::1]" and port
    // "8080". The first colon outside them ends the host, so "h:80:90" leaves "80:90" for
    // parse_port to refuse.
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] == '[') in_brackets = true;
        if (a[i] == ']') in_brackets = false;
        if (a[i] == ':' && !in_brackets) {
            colon = i;
            break;
        }
    }
    out.host = std::string(a.substr(0, colon));
    if (colon != std::string_view::npos) out.port = std::string(a.substr(colon + 1));
    return out;
}

// An empty optional is a success meaning no port or the default one. Leading zeros do not matter:
// "0443" with https is 443 and is dropped.
std::variant<std::optional<unsigned>, Failure> parse_port(const std::optional<std::string>& text, std::string_view scheme) {
    if (!text || text->empty()) return std::optional<unsigned>{};
    unsigned long v = 0;
    for (char c : *text) {
        if (!is_digit(c)) return Failure{"invalid port number"};
        v = v * 10 + static_cast<unsigned long>(c - '0');
        // Checked after every digit, so a long run of digits is refused before v can overflow.
        if (v > 65535) return Failure{"invalid port number"};
    }
    auto def = default_port(scheme);
    if (def && *def == v) return std::optional<unsigned>{};
    return std::optional<unsigned>{static_cast<unsigned>(v)};
}

}  // namespace

bool WebUrl::special() const { return is_special_scheme(scheme); }

std::string WebUrl::serialize(bool with_query_and_fragment) const {
    std::string out = scheme + ":";
    if (host) {
        out += "//";
        if (!username.empty() || !password.empty()) {
            out += username;
            if (!password.empty()) out += ":" + password;
            out += "@";
        }
        out += *host;
        if (port) out += ":" + std::to_string(*port);
    }
    out += path;
    if (with_query_and_fragment) {
        if (query) out += "?" + *query;
        if (fragment) out += "#" + *fragment;
    }
    return out;
}

std::variant<WebUrl, WebUrlError> parse_web_url(std::string_view raw) {
    // Leading and trailing C0 controls and spaces go; tabs and line breaks inside are removed.
    std::size_t b = 0, e = raw.size();
    while (b < e && static_cast<unsigned char>(raw[b]) <= 0x20) ++b;
    while (e > b && static_cast<unsigned char>(raw[e - 1]) <= 0x20) --e;
    // The scheme, authority and path views below point into this string, so it must outlive them;
    // WebUrl gets its own copies.
    std::string input;
    for (char c : raw.substr(b, e - b)) {
        if (c != '\t' && c != '\n' && c != '\r') input.push_back(c);
    }

    WebUrl url;
    std::size_t i = 0;
    if (input.empty() || !is_alpha(input[0])) return Failure{"relative URL without a base"};
    while (i < input.size() && (is_alpha(input[i]) || is_digit(input[i]) || input[i] == '+' || input[i] == '-' ||
                                input[i] == '.')) {
        ++i;
    }
    // Text without a scheme ends here, such as "example.com/x". "localhost:8000" passes, as scheme
    // "localhost" with path "8000" and no host.
    if (i >= input.size() || input[i] != ':') return Failure{"relative URL without a base"};
    url.scheme = to_lower_ascii(std::string_view(input).substr(0, i));
    std::string_view rest = std::string_view(input).substr(i + 1);

    // Query and fragment.
    auto cut_tail = [&url](std::string_view& r) {
        // The fragment has to be cut first, since a "?" after "#" belongs to it: "#a?b" is the
        // fragment "a?b" with no query.
        std::size_t hash = r.find('#');
        if (hash != std::string_view::npos) {
            url.fragment = std::string(r.substr(hash + 1));
            r = r.substr(0, hash);
        }
        std::size_t q = r.find('?');
        if (q != std::string_view::npos) {
            url.query = std::string(r.substr(q + 1));
            r = r.substr(0, q);
        }
    };

    bool special = is_special_scheme(url.scheme);
    std::string_view path_text;
    if (special) {
        if (url.scheme == "file") {
            std::size_t slashes = 0;
            while (slashes < 2 && slashes < rest.size() && (rest[slashes] == '/' || rest[slashes] == '\\')) ++slashes;
            rest.remove_prefix(slashes);
        } else {
            while (!rest.empty() && (rest.front() == '/' || rest.front() == '\\')) rest.remove_prefix(1);
        }
        std::size_t end = rest.find_first_of("/\\?#");
        std::string_view authority = rest.substr(0, end);
        std::string_view after = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
        cut_tail(after);
        path_text = after;
        Authority a = split_authority(authority);
        if (url.scheme == "file") {
            url.host = std::string();
            if (!a.host.empty()) {
                auto h = parse_special_host(a.host);
                if (auto* f = std::get_if<Failure>(&h)) return *f;
                std::string host = std::get<std::string>(h);
                url.host = host == "localhost" ? std::string() : host;
            }
        } else {
            if (a.host.empty()) return Failure{"empty host"};
            auto h = parse_special_host(a.host);
            if (auto* f = std::get_if<Failure>(&h)) return *f;
            url.host = std::get<std::string>(h);
            url.username = a.username;
            url.password = a.password;
            auto p = parse_port(a.port, url.scheme);
            if (auto* f = std::get_if<Failure>(&p)) return *f;
            url.port = std::get<std::optional<unsigned>>(p);
        }
    } else if (rest.substr(0, 2) == "//") {
        // Here only "/" separates; a backslash stays part of the authority or of a segment. An
        // empty host is accepted on this route.
        rest.remove_prefix(2);
        std::size_t end = rest.find_first_of("/?#");
        std::string_view authority = rest.substr(0, end);
        std::string_view after = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
        cut_tail(after);
        path_text = after;
        Authority a = split_authority(authority);
        auto h = parse_opaque_host(a.host);
        if (auto* f = std::get_if<Failure>(&h)) return *f;
        url.host = std::get<std::string>(h);
        url.username = a.username;
        url.password = a.password;
        auto p = parse_port(a.port, url.scheme);
        if (auto* f = std::get_if<Failure>(&p)) return *f;
        url.port = std::get<std::optional<unsigned>>(p);
    } else {
        // An opaque path has no segments, so dots in it are not resolved, and host stays nullopt.
        cut_tail(rest);
        url.path = encode_with(rest, in_c0_control_set);
        return url;
    }

    // Path.
    std::vector<std::string> segments;
    if (!path_text.empty()) {
        // What is left after cut_tail starts with the separator that ended the authority, so
        // dropping one character is right for "/" and "\" alike.
        std::string_view r = path_text.substr(1);
        std::size_t start = 0;
        while (true) {
            std::size_t sep = special ? r.find_first_of("/\\", start) : r.find('/', start);
            std::string_view seg = r.substr(start, sep == std::string_view::npos ? std::string_view::npos : sep - start);
            bool last = sep == std::string_view::npos;
            if (is_double_dot(seg)) {
                // At the root there is nothing to remove, so surplus ".." segments vanish.
                if (!segments.empty()) segments.pop_back();
                // A dot segment at the end leaves an empty segment so that the path keeps its
                // closing slash: "/a/b/.." gives "/a/".
                if (last) segments.emplace_back();
            } else if (is_single_dot(seg)) {
                if (last) segments.emplace_back();
            } else {
                segments.push_back(encode_with(seg, in_path_set));
            }
            if (last) break;
            start = sep + 1;
        }
    }
    // The last segment leaves an entry in every branch above, so this holds only when there was no
    // path text at all.
    if (segments.empty()) {
        url.path = special ? "/" : "";
    } else {
        for (const auto& s : segments) url.path += "/" + s;
    }
    return url;
}

// Takes raw text: because "%" is encoded too, text that is already escaped would be escaped twice.
// "A/B 1" gives "A%2FB%201", and "50%" gives "50%25".
std::string encode_path_segment(std::string_view segment) {
    return encode_with(segment, [](unsigned char b) { return in_path_set(b) || b == '/' || b == '%' || b == '\\'; });
}

// A literal "+" must become "%2B", since "+" stands for a space in this form: "a b+c" gives
// "a+b%2Bc".
std::string form_urlencode(std::string_view text) {
    std::string out;
    for (char c : text) {
        auto b = static_cast<unsigned char>(c);
        if (c == ' ') {
            out.push_back('+');
        } else if (is_alpha(c) || is_digit(c) || c == '*' || c == '-' || c == '.' || c == '_') {
            out.push_back(c);
        } else {
            percent_encode_byte(out, b);
        }
    }
    return out;
}

}  // namespace tovrin::erpnext
