#pragma once
// Builds a JSON object whose keys are known to be distinct, in the order they are added,
// without the per-key search of Json::operator[] (the invoice lists build tens of thousands).
#include <cstddef>
#include <string_view>
#include <utility>

#include "util/strict_json.hpp"

namespace tovrin::invoice {

class JsonRecord {
public:
    explicit JsonRecord(std::size_t keys) : json_(Json::object()), fields_(json_.get_ref<Json::object_t&>()) {
        fields_.reserve(keys);
    }

    template <typename V>
    JsonRecord& add(std::string_view key, V&& value) {
        fields_.emplace_back(std::string(key), Json(std::forward<V>(value)));
        return *this;
    }

    JsonRecord(const JsonRecord&) = delete;
    JsonRecord& operator=(const JsonRecord&) = delete;

    Json take() { return std::move(json_); }

private:
    Json json_;
    Json::object_t& fields_;
};

}  // namespace tovrin::invoice
