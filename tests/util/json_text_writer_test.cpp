/*
 * Holds the streaming JSON writer to the output of the JSON library by building the same one-field
 * object both ways and comparing the text. Values the library comparison does not cover, such as
 * NaN, and nested structures are checked against fixed text. Calls are chained on one writer, and
 * take hands over the finished text.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "util/json_text_writer.hpp"
#include "util/strict_json.hpp"

using namespace tovrin;
using namespace std::string_literals;

namespace {

// The writer's text for one object holding `v`, and the JSON library's for the same object.
template <typename V>
void expect_as_library(const V& v) {
    JsonTextWriter w;
    w.begin_object().field("v", v).end_object();
    Json j = Json::object();
    j["v"] = v;
    EXPECT_EQ(w.take(), to_json_text(j));
}

}  // namespace

TEST(JsonTextWriter, TextIsWrittenAsTheLibraryWritesIt) {
    // The s suffix on the control character entry keeps its zero byte, where a plain literal would
    // end. The broken entry holds a cut sequence, an encoded surrogate and a code point above
    // U+10FFFF.
    const std::string texts[] = {
        "",
        "INV/2026-27/0001",
        "Quote \" and back\\slash",
        "tab\tline\nfeed\rform\fback\bnul\0unit\x1f del\x7f"s,
        "Kaveri Textiles – ₹ बिल",        // UTF-8 beyond ASCII
        "broken \xC3 and \xED\xA0\x80 and \xF4\x90\x80\x80 end",  // not UTF-8: replaced alike
        "truncated at the end \xE2\x82",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        expect_as_library(text);
    }
}

TEST(JsonTextWriter, NumbersAndFlagsAreWrittenAsTheLibraryWritesThem) {
    // Covers the sign of zero, a sum that needs 17 digits (0.30000000000000004), very small and
    // large exponents and the smallest subnormal, 5e-324.
    for (double d : {0.0, -0.0, 1000.0, 1234.5, 0.1 + 0.2, 0.0001, 1e-7, 1e16, 123456789012.345, 1e308, 5e-324, -17.25}) {
        SCOPED_TRACE(d);
        expect_as_library(d);
    }
    // JSON has no spelling for these values, so null keeps the object readable.
    for (double d : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        JsonTextWriter w;
        w.begin_object().field("v", d).end_object();
        EXPECT_EQ(w.take(), R"({"v":null})");
    }
    // The lowest value has no positive counterpart in 64 bits, so writing it by negating first
    // would overflow.
    for (std::int64_t n : {std::int64_t{0}, std::int64_t{-1}, std::numeric_limits<std::int64_t>::min(),
                           std::numeric_limits<std::int64_t>::max()}) {
        expect_as_library(n);
    }
    expect_as_library(true);
    expect_as_library(false);
}

TEST(JsonTextWriter, NestedListsAndObjectsAreSeparatedByCommas) {
    JsonTextWriter w;
    w.begin_array();
    // A value right after its key takes no comma, the second list item does, and so does the field
    // that follows a closed list.
    w.begin_object().field("id", std::int64_t{2}).key("codes").begin_array().value("998397").value("9954").end_array();
    w.field("empty", "").key("none").begin_array().end_array().end_object();
    w.begin_object().end_object();
    w.end_array();
    EXPECT_EQ(w.take(), R"([{"id":2,"codes":["998397","9954"],"empty":"","none":[]},{}])");

    JsonTextWriter empty;
    empty.begin_array().end_array();
    EXPECT_EQ(empty.take(), "[]");
}
