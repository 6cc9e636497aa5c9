#pragma once
// Every failure of the ERPNext link: a kind, a message for the user, and the HTTP status and
// server exception class when an error response was received. Also the text work that turns
// what a failing server or network sends back into one readable, redacted message.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/strict_json.hpp"

namespace tovrin::erpnext {

enum class ErpErrorKind {
    auth,
    permission,
    not_found,
    duplicate,
    validation,
    rate_limit,
    server,
    timeout,
    network,
    config,
    protocol,
    conflict,
    precondition,
    other,
};

struct ErpError {
    ErpErrorKind kind = ErpErrorKind::other;
    std::string message;
    std::optional<std::uint16_t> status;
    std::optional<std::string> exc_type;
};

// The error as a C++ exception, for code paths that unwind (the text is the display form).
class ErpFailure : public std::exception {
public:
    explicit ErpFailure(ErpError e);
    const ErpError& error() const { return error_; }
    const char* what() const noexcept override { return text_.c_str(); }

private:
    ErpError error_;
    std::string text_;
};

ErpError erp_error_new(ErpErrorKind kind, std::string message);

std::string_view error_kind_wire_name(ErpErrorKind kind);
// The label that starts the displayed text, empty for kinds shown as their message alone.
std::string_view error_kind_label(ErpErrorKind kind);

std::string erp_error_text(const ErpError& e);
std::string erp_error_with_context(std::string_view action, const ErpError& e);
// Writes `errorKind`: null without a kind, else the wire name.
void serialize_error_kind(Json& object, const std::optional<ErpErrorKind>& kind);

// A failure of the HTTP transport (nothing, or not the whole answer, was received).
struct TransportFailure {
    std::string description;          // the failure's own description
    std::vector<std::string> causes;  // descriptions of its causes, outermost first
    bool timed_out = false;           // one of the client's time-outs, or the system's
    bool connect_failed = false;      // name resolution, TCP connect, TLS handshake
};

std::string error_chain_text(const TransportFailure& failure);
ErpError classify_transport_error(const std::vector<std::string>& secrets, const TransportFailure& failure);
ErpError redact_secrets(ErpError e, const std::vector<std::string>& secrets);

std::string html_to_text(std::string_view text);
std::string truncate_message(std::string_view text);

struct ParsedException {
    std::optional<std::string> class_name;
    std::string message;
};
ParsedException parse_exception_text(std::string_view text);
std::optional<std::string> server_message_entry(const Json& value);

struct ServerMessage {
    std::optional<std::string> message;
    std::optional<std::string> class_name;
};
ServerMessage extract_server_message(std::string_view body);

// The standard reason phrase of an HTTP status, empty when it has none.
std::string_view http_reason_phrase(unsigned status);

}  // namespace tovrin::erpnext
