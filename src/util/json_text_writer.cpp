#include "util/json_text_writer.hpp"

#include <array>
#include <charconv>
#include <cmath>

#include "util/strict_json.hpp"

namespace tovrin {

void JsonTextWriter::separate() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (filled_.empty()) return;
    if (filled_.back()) out_ += ',';
    filled_.back() = true;
}

JsonTextWriter& JsonTextWriter::open(char bracket) {
    separate();
    out_ += bracket;
    filled_.push_back(false);
    return *this;
}

JsonTextWriter& JsonTextWriter::close(char bracket) {
    out_ += bracket;
    filled_.pop_back();
    return *this;
}

JsonTextWriter& JsonTextWriter::key(std::string_view name) {
    separate();
    write_string(name);
    out_ += ':';
    after_key_ = true;
    return *this;
}

// Printable ASCII is copied, with the escapes JSON needs for quotes, backslashes and control
// characters. Text with other bytes (UTF-8 beyond ASCII, or bytes that are not UTF-8 at all) is
// written by the JSON library itself, so that its replacement of broken sequences stays the same.
void JsonTextWriter::write_string(std::string_view text) {
    for (unsigned char c : text) {
        if (c >= 0x80) {
            out_ += to_json_text(Json(std::string(text)));
            return;
        }
    }
    out_ += '"';
    std::size_t run = 0;  // start of the bytes not yet copied
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out_.append(text.substr(run, i - run));
        run = i + 1;
        switch (c) {
            case '"': out_ += "\\\""; break;
            case '\\': out_ += "\\\\"; break;
            case '\b': out_ += "\\b"; break;
            case '\t': out_ += "\\t"; break;
            case '\n': out_ += "\\n"; break;
            case '\f': out_ += "\\f"; break;
            case '\r': out_ += "\\r"; break;
            default: {
                static constexpr char kHex[] = "0123456789abcdef";
                out_ += "\\u00";
                out_ += kHex[c >> 4];
                out_ += kHex[c & 0xF];
            }
        }
    }
    out_.append(text.substr(run));
    out_ += '"';
}

JsonTextWriter& JsonTextWriter::value(std::string_view text) {
    separate();
    write_string(text);
    return *this;
}

JsonTextWriter& JsonTextWriter::value(std::int64_t number) {
    separate();
    std::array<char, 24> buf{};
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), number);
    out_.append(buf.data(), end);
    return *this;
}

JsonTextWriter& JsonTextWriter::value(double number) {
    separate();
    if (!std::isfinite(number)) {
        out_ += "null";
        return *this;
    }
    // The library's own shortest form, so that a stored amount reads the same as before.
    std::array<char, 64> buf{};
    char* end = nlohmann::detail::to_chars(buf.data(), buf.data() + buf.size(), number);
    out_.append(buf.data(), end);
    return *this;
}

JsonTextWriter& JsonTextWriter::value(bool flag) {
    separate();
    out_ += flag ? "true" : "false";
    return *this;
}

}  // namespace tovrin
