/*
 * Parses JSON text, reads typed fields from it with errors that name the field, and writes values
 * back as text. parse_json_strict and parse_json_args feed StrictSax, which builds the tree from
 * parser events and watches for repeated keys and nesting beyond kMaxJsonDepth; the second can
 * note such a problem against one argument and carry on. parse_json_loose uses the library's own
 * tree builder and answers nothing on failure. RecordReader takes fields from an object through
 * the json_as_ functions, which throw JsonReadError on a wrong type.
 */
#include "util/strict_json.hpp"

#include <limits>
#include <map>
#include <set>
#include <vector>

#include <fmt/format.h>

namespace tovrin {

namespace {

// Builds the DOM from SAX events so that a repeated key is seen before it is overwritten.
class StrictSax : public nlohmann::json_sax<Json> {
public:
    // Without arg_errors a repeated key or too deep nesting ends the parse. With it, such a
    // problem inside a top-level object is noted under that object's current key and parsing goes
    // on.
    explicit StrictSax(Json& root, std::map<std::string, std::string>* arg_errors = nullptr)
        : root_(root), arg_errors_(arg_errors) {}

    // While a too deep argument is skipped, its values are read but never built.
    bool null() override { return put(Json(nullptr)); }
    bool boolean(bool v) override { return put(Json(v)); }
    bool number_integer(number_integer_t v) override { return put(Json(v)); }
    bool number_unsigned(number_unsigned_t v) override { return put(Json(v)); }
    bool number_float(number_float_t v, const string_t&) override { return put(Json(v)); }
    bool string(string_t& v) override { return put(Json(std::move(v))); }
    bool binary(binary_t&) override { return put(Json(nullptr)); }

    bool start_object(std::size_t) override { return open(Json::object()); }
    bool key(string_t& k) override {
        // A skipped container has no frame, so its keys must not reach the frame of the container
        // around it.
        if (skipping_ > 0) return true;
        Frame& f = stack_.back();
        // With one frame open the key belongs to the root object, so it names the argument that
        // later, deeper errors are filed under.
        if (stack_.size() == 1) top_key_ = k;
        // In {"a":1,"a":2} the second insert fails. Strict parsing stops there; argument parsing
        // files the message under "a" and lets the second value replace the first.
        if (!f.keys.insert(k).second) {
            std::string msg = fmt::format("duplicate field `{}`", k);
            if (arg_errors_ == nullptr || stack_[0].node == nullptr || !stack_[0].node->is_object()) {
                error_ = msg;
                return false;
            }
            // Inside a command's arguments: the argument that holds the repeat is refused when read.
            arg_errors_->emplace(top_key_, msg);
        }
        // The value event that follows carries no name, so place takes it from here.
        f.pending_key = k;
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_array() override { return close(); }
    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& ex) override {
        std::string what = ex.what();
        // nlohmann's text is "[json.exception.parse_error.101] parse error at line 1, column 5: ..."
        auto pos = what.find("] ");
        if (pos != std::string::npos) what = what.substr(pos + 2);
        error_ = what.empty() ? fmt::format("invalid JSON at byte {}", position) : what;
        return false;
    }

    const std::string& error() const { return error_; }

private:
    struct Frame {
        // Points into the tree being built. It stays valid because a container gains members only
        // while it is the innermost open one, so no frame points at its children when they may be
        // moved.
        Json* node;
        std::set<std::string> keys;
        std::string pending_key;
    };

    // Nesting is refused before it is built: copying, writing or comparing a value recurses
    // once per level, and tens of thousands of levels would exhaust the stack.
    bool open(Json container) {
        if (skipping_ > 0) {
            ++skipping_;
            return true;
        }
        // The stack holds the containers already open, so exactly kMaxJsonDepth levels pass: with
        // a limit of 3, "[[[]]]" is read and a fourth bracket is refused.
        if (stack_.size() >= kMaxJsonDepth) {
            std::string msg = fmt::format("JSON nested deeper than {} levels", kMaxJsonDepth);
            if (arg_errors_ == nullptr || stack_.size() < 2 || !stack_[0].node->is_object()) {
                error_ = msg;
                return false;
            }
            // Inside a command's arguments: that argument is refused when read, the others stand.
            arg_errors_->emplace(top_key_, msg);
            // Counts the refused container itself. For a refused "[[1]]" the counter goes 1, 2, 1,
            // 0, and the last close pops no frame because none was pushed.
            skipping_ = 1;
            return true;
        }
        // The empty container is put into its parent first; the frame then points at that slot, so
        // children are added in place.
        Json* slot = place(std::move(container));
        stack_.push_back({slot, {}, {}});
        return true;
    }
    bool close() {
        if (skipping_ > 0) {
            --skipping_;
            return true;
        }
        stack_.pop_back();
        return true;
    }

    Json* place(Json v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return &root_;
        }
        Frame& f = stack_.back();
        if (f.node->is_object()) {
            // Creates the member, or finds the earlier one when the key is repeated, so the last
            // value stays.
            Json& slot = (*f.node)[f.pending_key];
            slot = std::move(v);
            return &slot;
        }
        f.node->push_back(std::move(v));
        return &f.node->back();
    }
    bool put(Json v) {
        if (skipping_ > 0) return true;
        place(std::move(v));
        return true;
    }

    Json& root_;
    std::map<std::string, std::string>* arg_errors_;
    std::vector<Frame> stack_;
    std::string error_;
    std::string top_key_;
    std::size_t skipping_ = 0;  // levels open inside a skipped, too deep value
};

}  // namespace

Json parse_json_strict(std::string_view text) {
    Json root;
    StrictSax sax(root);
    // The final true demands that the whole input is used: "1 2" is an error.
    bool ok = Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::detail::input_format_t::json, true);
    if (!ok) throw JsonReadError(sax.error().empty() ? std::string("invalid JSON") : sax.error());
    return root;
}

// Syntax errors still throw. Look in arg_errors before using an argument: one noted there may hold
// just the last of its repeated values, or lack the part that was nested too deep.
Json parse_json_args(std::string_view text, std::map<std::string, std::string>& arg_errors) {
    Json root;
    StrictSax sax(root, &arg_errors);
    bool ok = Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::detail::input_format_t::json, true);
    if (!ok) throw JsonReadError(sax.error().empty() ? std::string("invalid JSON") : sax.error());
    return root;
}

std::optional<Json> parse_json_loose(std::string_view text) {
    bool too_deep = false;
    // The callback sees each container before it is built; its depth counts the levels around it.
    auto limit = [&too_deep](int depth, Json::parse_event_t event, Json&) {
        // The outermost container has depth 0, so this is the same bound as in StrictSax::open.
        if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
            static_cast<std::size_t>(depth) >= kMaxJsonDepth) {
            too_deep = true;
            return false;  // not built; the parse goes on over it
        }
        return true;
    };
    Json v = Json::parse(text.begin(), text.end(), limit, /*allow_exceptions=*/false);
    // A syntax error gives a discarded value, but text that is merely too deep parses with that
    // part left out, so it needs its own flag. Repeated keys are not refused here.
    if (too_deep || v.is_discarded()) return std::nullopt;
    return v;
}

std::string describe_json_value(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return fmt::format("boolean `{}`", v.get<bool>());
        case Json::value_t::number_integer: return fmt::format("integer `{}`", v.get<std::int64_t>());
        case Json::value_t::number_unsigned: return fmt::format("integer `{}`", v.get<std::uint64_t>());
        case Json::value_t::number_float: return fmt::format("floating point `{}`", v.dump());
        // dump adds the quotes and escapes itself, so this text has no backticks.
        case Json::value_t::string: return fmt::format("string {}", v.dump());
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
        default: return "value";
    }
}

namespace {
// Being noreturn, it lets the json_as_ functions end without a return statement.
[[noreturn]] void type_error(const Json& v, std::string_view what, std::string_view expected) {
    throw JsonReadError(fmt::format("invalid type for `{}`: {}, expected {}", what, describe_json_value(v), expected));
}
}  // namespace

std::string json_as_text(const Json& v, std::string_view what) {
    if (!v.is_string()) type_error(v, what, "a string");
    return v.get<std::string>();
}

std::int64_t json_as_i64(const Json& v, std::string_view what) {
    // is_number_integer is true for unsigned values too, hence the second test. The parser stores
    // 5 as unsigned and -5 as signed, so only the latter returns here.
    if (v.is_number_integer() && !v.is_number_unsigned()) return v.get<std::int64_t>();
    if (v.is_number_unsigned()) {
        auto u = v.get<std::uint64_t>();
        // 9223372036854775807 still fits; one more is refused instead of wrapping to a negative
        // number.
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return static_cast<std::int64_t>(u);
        throw JsonReadError(fmt::format("invalid value for `{}`: integer `{}`, expected i64", what, u));
    }
    type_error(v, what, "i64");
}

double json_as_number(const Json& v, std::string_view what) {
    if (v.is_number_float()) return v.get<double>();
    // Whole numbers are accepted as well, so 3 reads as 3.0; beyond 2^53 the conversion may round.
    if (v.is_number_unsigned()) return static_cast<double>(v.get<std::uint64_t>());
    if (v.is_number_integer()) return static_cast<double>(v.get<std::int64_t>());
    type_error(v, what, "f64");
}

bool json_as_bool(const Json& v, std::string_view what) {
    if (!v.is_boolean()) type_error(v, what, "a boolean");
    return v.get<bool>();
}

RecordReader::RecordReader(const Json& object, std::string_view record_name) : object_(object) {
    // Checked once here, so find can look up keys without testing the type again.
    if (!object.is_object()) {
        throw JsonReadError(fmt::format("invalid type: {}, expected struct {}", describe_json_value(object), record_name));
    }
}

const Json* RecordReader::find(std::string_view key) const {
    auto it = object_.find(key);
    if (it == object_.end()) return nullptr;
    return &*it;
}

// A null member counts as absent, so the opt_ readers answer nullopt for it. required lets null
// through: for {"a":null}, text("a") reports a wrong type, not a missing field.
bool RecordReader::has(std::string_view key) const {
    const Json* v = find(key);
    return v != nullptr && !v->is_null();
}

const Json& RecordReader::required(std::string_view key) const {
    const Json* v = find(key);
    if (v == nullptr) throw JsonReadError(fmt::format("missing field `{}`", key));
    return *v;
}

std::string RecordReader::text(std::string_view key) const { return json_as_text(required(key), key); }

std::optional<std::string> RecordReader::opt_text(std::string_view key) const {
    if (!has(key)) return std::nullopt;
    // has found the key already, so find cannot answer a null pointer here.
    return json_as_text(*find(key), key);
}

// The fallback stands in for an absent or null member; an empty string is kept, and a wrong type
// still throws.
std::string RecordReader::text_or(std::string_view key, std::string_view fallback) const {
    auto v = opt_text(key);
    return v ? *v : std::string(fallback);
}

std::int64_t RecordReader::i64(std::string_view key) const { return json_as_i64(required(key), key); }

std::optional<std::int64_t> RecordReader::opt_i64(std::string_view key) const {
    if (!has(key)) return std::nullopt;
    return json_as_i64(*find(key), key);
}

double RecordReader::number(std::string_view key) const { return json_as_number(required(key), key); }

std::optional<double> RecordReader::opt_number(std::string_view key) const {
    if (!has(key)) return std::nullopt;
    return json_as_number(*find(key), key);
}

bool RecordReader::boolean(std::string_view key) const { return json_as_bool(required(key), key); }

std::optional<bool> RecordReader::opt_boolean(std::string_view key) const {
    if (!has(key)) return std::nullopt;
    return json_as_bool(*find(key), key);
}

const Json& RecordReader::value(std::string_view key) const { return required(key); }

// Indent -1 writes everything on one line. The replace handler puts U+FFFD in place of broken
// UTF-8, where the default handler would throw.
std::string to_json_text(const Json& v) { return v.dump(-1, ' ', false, Json::error_handler_t::replace); }
std::string to_json_text(const SortedJson& v) { return v.dump(-1, ' ', false, SortedJson::error_handler_t::replace); }

}  // namespace tovrin
