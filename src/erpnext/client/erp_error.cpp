/*
 * Builds ErpError values and the texts shown for them, without keeping state between calls. A
 * response body goes through extract_server_message, which picks the best source in the JSON and
 * cleans it with html_to_text, parse_exception_text and truncate_message. A transport failure goes
 * through classify_transport_error, which flattens the cause chain and redacts the result.
 * Redaction of server messages is a separate step, because extract_server_message is given no
 * secrets. erp_error_text and erp_error_with_context then add the label, status and action for
 * display.
 */
#include "erpnext/client/erp_error.hpp"

#include <fmt/format.h>

#include "util/text.hpp"
#include "util/utf8_codec.hpp"

namespace tovrin::erpnext {

namespace {

// Bytes that do not decode as UTF-8 are stepped over one at a time and count as not being white
// space.
bool contains_white_space(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        char32_t cp;
        std::size_t n = utf8_decode_at(s, i, cp);
        if (n == 0) {
            ++i;
            continue;
        }
        if (is_unicode_white_space(cp)) return true;
        i += n;
    }
    return false;
}

// The size test comes first because the subtraction would wrap around for a tail longer than the
// text.
bool ends_with(std::string_view s, std::string_view tail) {
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Works in one pass from left to right, and inserted text is not searched again. An empty `from`
// has to return early: it would match at the same position forever.
void replace_all(std::string& s, std::string_view from, std::string_view to) {
    if (from.empty()) return;
    std::string out;
    out.reserve(s.size());
    std::size_t pos = 0;
    while (true) {
        std::size_t hit = s.find(from, pos);
        if (hit == std::string::npos) break;
        out.append(s, pos, hit - pos);
        out.append(to);
        pos = hit + from.size();
    }
    out.append(s, pos, std::string::npos);
    s = std::move(out);
}

// Collapses every run of white space into one space and trims the line.
std::string tidy_line(std::string_view line) {
    std::string out;
    bool pending_space = false;
    for (std::size_t i = 0; i < line.size();) {
        char32_t cp;
        std::size_t n = utf8_decode_at(line, i, cp);
        if (n != 0 && is_unicode_white_space(cp)) {
            pending_space = true;
            i += n;
            continue;
        }
        // The space is written only once another visible character follows, and not at the start,
        // so "  a \t b " becomes "a b" without a separate trim.
        if (pending_space && !out.empty()) out.push_back(' ');
        pending_space = false;
        // A byte that does not decode is copied unchanged as a single byte, so no input is lost
        // and the loop always advances.
        std::size_t len = n == 0 ? 1 : n;
        out.append(line.substr(i, len));
        i += len;
    }
    return out;
}

// A carriage return before the newline stays in the result; parse_exception_text trims it away.
std::string first_line(std::string_view text) {
    std::size_t nl = text.find('\n');
    return std::string(nl == std::string_view::npos ? text : text.substr(0, nl));
}

// Keeps the order of first appearance. Servers can repeat one message in several entries, and the
// user should read it once.
void add_message(std::vector<std::string>& list, const std::string& m) {
    if (m.empty()) return;
    for (const auto& existing : list) {
        if (existing == m) return;
    }
    list.push_back(m);
}

std::optional<Json> parse_loose(std::string_view text) {
    return parse_json_loose(text);
}

// A non-object, a missing key and a value of another type all give nullopt, so callers can try the
// next source without telling these cases apart.
std::optional<std::string> string_member(const Json& obj, const char* key) {
    if (!obj.is_object()) return std::nullopt;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

}  // namespace

// error_ is declared before text_ and so is initialised first. The text must be built from error_,
// because `e` has already been moved from.
ErpFailure::ErpFailure(ErpError e) : error_(std::move(e)), text_(erp_error_text(error_)) {}

ErpError erp_error_new(ErpErrorKind kind, std::string message) {
    ErpError e;
    e.kind = kind;
    e.message = std::move(message);
    return e;
}

// These names go out as `errorKind`, so changing one changes what readers of that JSON receive.
// The return after the switch covers a value outside the enumerators.
std::string_view error_kind_wire_name(ErpErrorKind kind) {
    switch (kind) {
        case ErpErrorKind::auth: return "auth";
        case ErpErrorKind::permission: return "permission";
        case ErpErrorKind::not_found: return "not_found";
        case ErpErrorKind::duplicate: return "duplicate";
        case ErpErrorKind::validation: return "validation";
        case ErpErrorKind::rate_limit: return "rate_limit";
        case ErpErrorKind::server: return "server";
        case ErpErrorKind::timeout: return "timeout";
        case ErpErrorKind::network: return "network";
        case ErpErrorKind::config: return "config";
        case ErpErrorKind::protocol: return "protocol";
        case ErpErrorKind::conflict: return "conflict";
        case ErpErrorKind::precondition: return "precondition";
        case ErpErrorKind::other: return "other";
    }
    return "other";
}

// Timeout, network, config, protocol, conflict and precondition fall to the default and are shown
// as their message alone. A newly added kind would do the same until it gets a case here.
std::string_view error_kind_label(ErpErrorKind kind) {
    switch (kind) {
        case ErpErrorKind::auth: return "Authentication failed";
        case ErpErrorKind::permission: return "Permission denied";
        case ErpErrorKind::not_found: return "Not found";
        case ErpErrorKind::duplicate: return "Already exists";
        case ErpErrorKind::validation: return "ERPNext rejected the data";
        case ErpErrorKind::rate_limit: return "Rate limited";
        case ErpErrorKind::server: return "ERPNext server error";
        case ErpErrorKind::other: return "Request failed";
        default: return "";
    }
}

// A permission error with status 403 and message "No access" reads "Permission denied (HTTP 403):
// No access". Without a status the bracketed part is left out, and for a kind without a label the
// status is not shown at all.
std::string erp_error_text(const ErpError& e) {
    std::string_view label = error_kind_label(e.kind);
    if (label.empty()) return e.message;
    if (e.status) return fmt::format("{} (HTTP {}): {}", label, *e.status, e.message);
    return fmt::format("{}: {}", label, e.message);
}

// With the action "create the item", a not_found error reads "Could not create the item: Not
// found: ...". The action must therefore be a phrase that fits after "Could not". Conflict,
// precondition and config errors are returned without it.
std::string erp_error_with_context(std::string_view action, const ErpError& e) {
    std::string display = erp_error_text(e);
    if (action.empty() || e.kind == ErpErrorKind::conflict || e.kind == ErpErrorKind::precondition ||
        e.kind == ErpErrorKind::config) {
        return display;
    }
    // This depends on the English wording of the server's message. Any other wording gets the
    // general form below, without the advice about units.
    if (e.kind == ErpErrorKind::validation && e.message.find("cannot be a fraction") != std::string::npos) {
        return fmt::format(
            "Could not {}: {} Map this unit to a UOM that allows fractions (ERPNext settings, unit mapping), or use a "
            "whole quantity.",
            action, display);
    }
    return fmt::format("Could not {}: {}", action, display);
}

// The key is written in both cases, so a reader sees an explicit null instead of a missing member.
void serialize_error_kind(Json& object, const std::optional<ErpErrorKind>& kind) {
    if (kind) {
        object["errorKind"] = std::string(error_kind_wire_name(*kind));
    } else {
        object["errorKind"] = nullptr;
    }
}

// Only neighbouring repeats are dropped, since a wrapper often restates its cause: A, A, B, A
// becomes "A: B: A". Empty descriptions are skipped and do not separate two equal neighbours.
std::string error_chain_text(const TransportFailure& failure) {
    std::vector<std::string> parts;
    auto push = [&](const std::string& d) {
        if (d.empty()) return;
        if (!parts.empty() && parts.back() == d) return;
        parts.push_back(d);
    };
    push(failure.description);
    for (const auto& c : failure.causes) push(c);
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += ": ";
        out += parts[i];
    }
    return out;
}

// The time-out flag is tested first, so a connection attempt that timed out is reported as a
// timeout and not as a network error.
ErpError classify_transport_error(const std::vector<std::string>& secrets, const TransportFailure& failure) {
    ErpError e;
    if (failure.timed_out) {
        e = erp_error_new(ErpErrorKind::timeout, "The ERPNext server did not answer in time.");
    } else {
        std::string chain = error_chain_text(failure);
        if (failure.connect_failed) {
            // The search runs on a lower-cased copy so that spellings such as "UnknownIssuer"
            // match, while the message keeps the original case. The hint is given only for
            // connection failures, the stage that includes the TLS handshake.
            std::string lower = to_lower_ascii(chain);
            std::string hint;
            if (lower.find("certificate") != std::string::npos || lower.find("unknownissuer") != std::string::npos) {
                hint = " The certificate is not trusted: paste the site's CA certificate into the extra CA field.";
            }
            e = erp_error_new(ErpErrorKind::network,
                              fmt::format("Could not connect to the ERPNext server ({}).{}", chain, hint));
        } else {
            e = erp_error_new(ErpErrorKind::network, fmt::format("The request to ERPNext failed ({}).", chain));
        }
    }
    // Redaction comes last, on the finished message, because the chain text comes from the
    // transport and may quote what was sent.
    return redact_secrets(std::move(e), secrets);
}

// Only the message is rewritten. Secrets of three bytes or fewer are skipped, because they would
// also match inside ordinary words and garble the text.
ErpError redact_secrets(ErpError e, const std::vector<std::string>& secrets) {
    for (const auto& s : secrets) {
        if (s.size() <= 3) continue;
        replace_all(e.message, s, "[redacted]");
    }
    return e;
}

// Works in three passes whose order matters: tags, entities, lines. Tags go first so that escaped
// markup such as "&lt;b&gt;" survives as the visible text "<b>" and is not removed as a tag.
std::string html_to_text(std::string_view text) {
    // Tags.
    std::string out;
    std::string tag;
    bool in_tag = false;
    for (char c : text) {
        if (c == '<') {
            // A second '<' inside a tag starts the tag over and discards what was collected for
            // the first one.
            tag.clear();
            in_tag = true;
        } else if (c == '>' && in_tag) {
            std::size_t b = 0;
            while (b < tag.size() && (tag[b] == ' ' || (tag[b] >= '\t' && tag[b] <= '\r'))) ++b;
            std::size_t e = b;
            while (e < tag.size() && !(tag[e] == ' ' || (tag[e] >= '\t' && tag[e] <= '\r'))) ++e;
            // Only the first word of the tag is compared, so attributes do not matter: "<p
            // class=x>" gives "p" and breaks the line. A closing "</p>" gives "/p", which is not
            // in the list and adds no break.
            std::string word = to_lower_ascii(std::string_view(tag).substr(b, e - b));
            if (word == "p" || word == "br" || word == "li" || word == "tr" || word == "h1" || word == "h2" ||
                word == "h3" || word == "div") {
                out.push_back('\n');
            }
            in_tag = false;
        } else if (in_tag) {
            tag.push_back(c);
        } else {
            out.push_back(c);
        }
    }
    // Entities.
    replace_all(out, "&nbsp;", " ");
    replace_all(out, "&lt;", "<");
    replace_all(out, "&gt;", ">");
    replace_all(out, "&quot;", "\"");
    replace_all(out, "&#39;", "'");
    replace_all(out, "&#x27;", "'");
    // The ampersand must be decoded last. Then "&amp;lt;" ends as the literal "&lt;"; decoded
    // earlier, it would be turned into "<" by a later step.
    replace_all(out, "&amp;", "&");
    // Lines.
    std::string result;
    std::size_t pos = 0;
    // pos may equal the size when the text ends in a newline or is empty. The search then finds
    // nothing, the empty line is dropped and the loop ends.
    while (pos <= out.size()) {
        std::size_t nl = out.find('\n', pos);
        std::string_view line = std::string_view(out).substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        std::string tidy = tidy_line(line);
        // Lines that are empty after tidying vanish, so the result has no blank lines and no
        // newline at either end.
        if (!tidy.empty()) {
            if (!result.empty()) result.push_back('\n');
            result += tidy;
        }
        if (nl == std::string::npos) break;
        pos = nl + 1;
    }
    return result;
}

// Counts code points and not bytes, so the cut cannot split a UTF-8 sequence; a byte that does not
// decode counts as one.
std::string truncate_message(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < text.size();) {
        // The test runs only while text remains, so exactly 600 characters are returned unchanged
        // and 601 become the first 600 plus "...".
        if (count == 600) return std::string(text.substr(0, i)) + "...";
        char32_t cp;
        std::size_t n = utf8_decode_at(text, i, cp);
        i += n == 0 ? 1 : n;
        ++count;
    }
    return std::string(text);
}

// Reads only the first line of the trimmed text. "frappe.exceptions.ValidationError: Qty is
// required" gives the class "ValidationError" and the message "Qty is required".
ParsedException parse_exception_text(std::string_view text) {
    std::string line = trim(first_line(trim(text)));
    ParsedException out;
    // Searching from index 1 guarantees a prefix of at least one character when a separator is
    // found.
    std::size_t sep = line.size() > 1 ? line.find(": ", 1) : std::string::npos;
    if (sep != std::string::npos) {
        std::string_view prefix = std::string_view(line).substr(0, sep);
        // The prefix counts as a class only if it has a dot or ends in Error or Exception, and
        // contains no white space. "Row 1: bad value" fails this test and stays whole as the
        // message.
        if ((prefix.find('.') != std::string_view::npos || ends_with(prefix, "Error") ||
             ends_with(prefix, "Exception")) &&
            !contains_white_space(prefix)) {
            std::size_t dot = prefix.rfind('.');
            out.class_name = std::string(dot == std::string_view::npos ? prefix : prefix.substr(dot + 1));
            out.message = html_to_text(std::string_view(line).substr(sep + 2));
            return out;
        }
    }
    // A dotted name standing alone, such as "frappe.exceptions.PermissionError", gives a class and
    // an empty message. Callers must be ready for that combination.
    if (!contains_white_space(line) && line.find('.') != std::string::npos) {
        out.class_name = line.substr(line.rfind('.') + 1);
        return out;
    }
    out.message = html_to_text(line);
    return out;
}

// An entry may be an object, a string that itself holds an encoded object, or plain text. A string
// that parses to something else, such as "5", is kept as text. An object without a text message,
// or text that is empty once cleaned, gives nullopt.
std::optional<std::string> server_message_entry(const Json& value) {
    std::string text;
    if (value.is_string()) {
        const std::string& content = value.get_ref<const std::string&>();
        auto parsed = parse_loose(content);
        if (parsed && parsed->is_object()) {
            text = string_member(*parsed, "message").value_or("");
        } else {
            text = content;
        }
    } else if (value.is_object()) {
        text = string_member(value, "message").value_or("");
    }
    std::string clean = html_to_text(text);
    if (clean.empty()) return std::nullopt;
    return clean;
}

// The sources are tried in a fixed order: the `errors` array, `_server_messages`,
// `_error_message`, `exception`, `message`, and finally the class name itself. Either part of the
// result stays unset when nothing usable is found.
ServerMessage extract_server_message(std::string_view body) {
    ServerMessage out;
    auto parsed = parse_loose(body);
    // A body that is not JSON, for instance an HTML page from a proxy, is reduced to its first
    // line of visible text and yields no class name.
    if (!parsed) {
        std::string text = html_to_text(body);
        std::size_t pos = 0;
        while (pos <= text.size()) {
            std::size_t nl = text.find('\n', pos);
            std::string line = trim(std::string_view(text).substr(pos, nl == std::string::npos ? std::string::npos : nl - pos));
            if (!line.empty()) {
                out.message = truncate_message(line);
                break;
            }
            if (nl == std::string::npos) break;
            pos = nl + 1;
        }
        return out;
    }
    const Json& obj = *parsed;
    // Valid JSON that is an array or a plain value has no members to read, so both parts stay
    // unset.
    if (!obj.is_object()) return out;

    // A top-level exc_type takes precedence: the later sources set the class only while it is
    // still unset.
    out.class_name = string_member(obj, "exc_type");
    std::vector<std::string> list;

    auto errors = obj.find("errors");
    if (errors != obj.end() && errors->is_array() && !errors->empty()) {
        for (const auto& el : *errors) {
            if (el.is_string()) {
                add_message(list, html_to_text(el.get_ref<const std::string&>()));
            } else if (el.is_object()) {
                std::optional<std::string> m;
                if (auto msg = string_member(el, "message")) {
                    std::string clean = html_to_text(*msg);
                    if (!clean.empty()) m = clean;
                }
                std::optional<ParsedException> e;
                // The exception is parsed even when the entry has its own message, because it may
                // still supply the class name. Its text is used only if that message is missing or
                // empty after cleaning.
                if (auto exc = string_member(el, "exception")) e = parse_exception_text(*exc);
                if (!out.class_name) {
                    if (auto type = string_member(el, "type")) {
                        out.class_name = type;
                    } else if (e) {
                        out.class_name = e->class_name;
                    }
                }
                if (m) {
                    add_message(list, *m);
                } else if (e) {
                    add_message(list, e->message);
                }
            }
        }
    }

    // The sources below are fallbacks, each tried only while the list is empty. add_message
    // ignores empty text, so a source that held nothing but markup does not stop the search.
    if (list.empty()) {
        bool done = false;
        if (auto sm = string_member(obj, "_server_messages")) {
            // The value is a JSON array stored inside a JSON string, so it needs a second parse.
            // server_message_entry may then parse each element once more.
            auto arr = parse_loose(*sm);
            if (arr && arr->is_array()) {
                for (const auto& el : *arr) {
                    if (auto m = server_message_entry(el)) add_message(list, *m);
                }
                done = !list.empty();
            }
        }
        if (!done) {
            if (auto em = string_member(obj, "_error_message")) {
                add_message(list, html_to_text(*em));
                done = !list.empty();
            }
        }
        if (!done) {
            if (auto exc = string_member(obj, "exception")) {
                ParsedException pe = parse_exception_text(*exc);
                // The class is kept even if the exception carries no message. With a bare
                // "frappe.exceptions.PermissionError" the search goes on to `message`, and failing
                // that shows "PermissionError" as the text.
                if (!out.class_name) out.class_name = pe.class_name;
                add_message(list, pe.message);
                done = !list.empty();
            }
        }
        if (!done) {
            if (auto m = string_member(obj, "message")) {
                add_message(list, html_to_text(*m));
                done = !list.empty();
            }
        }
        if (!done && out.class_name) add_message(list, *out.class_name);
    }

    // The fallback chain may have stopped before reaching `exception`. When `_server_messages`
    // supplied the text, for example, this is where the class is taken from.
    if (!out.class_name) {
        if (auto exc = string_member(obj, "exception")) out.class_name = parse_exception_text(*exc).class_name;
    }

    std::string joined;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) joined += "; ";
        joined += list[i];
    }
    // Truncating after the join applies the limit to the combined text, not to each message. An
    // empty result leaves `message` unset, so callers can test for its presence.
    joined = truncate_message(joined);
    if (!joined.empty()) out.message = joined;
    return out;
}

// The returned views refer to string literals and stay valid for the whole run. Codes outside the
// table, such as 306 or 499, give an empty view, so callers have to handle a missing phrase.
std::string_view http_reason_phrase(unsigned status) {
    switch (status) {
        case 100: return "Continue";
        case 101: return "Switching Protocols";
        case 102: return "Processing";
        case 103: return "Early Hints";
        case 200: return "OK";
        case 201: return "Created";
        case 202: return "Accepted";
        case 203: return "Non Authoritative Information";
        case 204: return "No Content";
        case 205: return "Reset Content";
        case 206: return "Partial Content";
        case 207: return "Multi-Status";
        case 208: return "Already Reported";
        case 226: return "IM Used";
        case 300: return "Multiple Choices";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 303: return "See Other";
        case 304: return "Not Modified";
        case 305: return "Use Proxy";
        case 307: return "Temporary Redirect";
        case 308: return "Permanent Redirect";
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 402: return "Payment Required";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 406: return "Not Acceptable";
        case 407: return "Proxy Authentication Required";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 410: return "Gone";
        case 411: return "Length Required";
        case 412: return "Precondition Failed";
        case 413: return "Payload Too Large";
        case 414: return "URI Too Long";
        case 415: return "Unsupported Media Type";
        case 416: return "Range Not Satisfiable";
        case 417: return "Expectation Failed";
        case 418: return "I'm a teapot";
        case 421: return "Misdirected Request";
        case 422: return "Unprocessable Entity";
        case 423: return "Locked";
        case 424: return "Failed Dependency";
        case 426: return "Upgrade Required";
        case 428: return "Precondition Required";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 451: return "Unavailable For Legal Reasons";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        case 505: return "HTTP Version Not Supported";
        case 506: return "Variant Also Negotiates";
        case 507: return "Insufficient Storage";
        case 508: return "Loop Detected";
        case 510: return "Not Extended";
        case 511: return "Network Authentication Required";
        default: return "";
    }
}

}  // namespace tovrin::erpnext
