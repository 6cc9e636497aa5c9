#pragma once
// Writes JSON text straight into one string, byte for byte as to_json_text writes the same
// values, for answers of thousands of rows that need no JSON tree in between (a tree allocates
// every key and value, and is then walked again to be written).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tovrin {

class JsonTextWriter {
public:
    JsonTextWriter& begin_array() { return open('['); }
    JsonTextWriter& end_array() { return close(']'); }
    JsonTextWriter& begin_object() { return open('{'); }
    JsonTextWriter& end_object() { return close('}'); }

    // The key of the open object's next member (the caller's own names); its value follows.
    JsonTextWriter& key(std::string_view name);

    // A value: an element of the open array, or the member after key().
    JsonTextWriter& value(std::string_view text);
    JsonTextWriter& value(const char* text) { return value(std::string_view(text)); }
    JsonTextWriter& value(std::int64_t number);
    JsonTextWriter& value(double number);  // not finite: null
    JsonTextWriter& value(bool flag);

    template <typename V>
    JsonTextWriter& field(std::string_view name, const V& v) {
        return key(name).value(v);
    }

    std::string take() { return std::move(out_); }

private:
    JsonTextWriter& open(char bracket);
    JsonTextWriter& close(char bracket);
    void separate();
    void write_string(std::string_view text);

    std::string out_;
    std::vector<bool> filled_;  // per open container: whether it has a member yet
    bool after_key_ = false;
};

}  // namespace tovrin
