#pragma once
// A strict JSON reader: duplicate keys are refused, integers must be written as integers,
// and every complaint names the key it is about.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "util/app_error.hpp"

namespace tovrin {

using Json = nlohmann::ordered_json;     // keeps key order: answers in their records' order
using SortedJson = nlohmann::json;       // sorts keys: JSON the core stores and parses again

// A complaint of the reader; its text is the cause inside the command layer's argument error.
class JsonReadError : public AppError {
public:
    using AppError::AppError;
};

// The deepest nesting of objects and arrays any reader here accepts, the outermost level
// counted; far beyond any real document.
inline constexpr std::size_t kMaxJsonDepth = 512;

// Parses text, refusing duplicate keys at any depth ("duplicate field `k`"), nesting beyond
// kMaxJsonDepth ("JSON nested deeper than 512 levels") and malformed text.
Json parse_json_strict(std::string_view text);

// Parses text that may be anything (a stored document, a server's answer): nothing when it is
// not JSON or nests beyond kMaxJsonDepth. Repeated keys are kept as the last one.
std::optional<Json> parse_json_loose(std::string_view text);

// Parses a command's argument object. A repeated key or too deep nesting inside (or of) a
// top-level argument does not fail the parse: it is recorded in `arg_errors` under that
// argument's key, to be refused when the command reads that argument, and nothing below the
// limit is built.
Json parse_json_args(std::string_view text, std::map<std::string, std::string>& arg_errors);

// Describes a value the way type complaints show it: string "x", integer `5`, floating point `1.5` ...
std::string describe_json_value(const Json& v);

// Typed reads of one JSON value; `what` names the key in complaints.
std::string json_as_text(const Json& v, std::string_view what);
std::int64_t json_as_i64(const Json& v, std::string_view what);
double json_as_number(const Json& v, std::string_view what);
bool json_as_bool(const Json& v, std::string_view what);

// Reads the fields of one JSON object record. Unknown keys are ignored; a missing key of a
// required field is "missing field `k`"; null and a missing key are alike for optional fields.
class RecordReader {
public:
    explicit RecordReader(const Json& object, std::string_view record_name = "record");

    bool has(std::string_view key) const;  // present and not null
    const Json* find(std::string_view key) const;

    std::string text(std::string_view key) const;
    std::optional<std::string> opt_text(std::string_view key) const;
    std::string text_or(std::string_view key, std::string_view fallback) const;
    std::int64_t i64(std::string_view key) const;
    std::optional<std::int64_t> opt_i64(std::string_view key) const;
    double number(std::string_view key) const;
    std::optional<double> opt_number(std::string_view key) const;
    bool boolean(std::string_view key) const;
    std::optional<bool> opt_boolean(std::string_view key) const;
    const Json& value(std::string_view key) const;  // any JSON, required

private:
    const Json& required(std::string_view key) const;
    const Json& object_;
};

// Compact JSON text of a value ("Could not ..." never needed: dump cannot fail on valid UTF-8;
// invalid UTF-8 is replaced rather than refused).
std::string to_json_text(const Json& v);
std::string to_json_text(const SortedJson& v);

}  // namespace tovrin
