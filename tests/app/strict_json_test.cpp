/*
 * Pins down a JSON reader that refuses repeated keys: parse_json_strict throws JsonReadError,
 * while parse_json_args still returns a value and files each message in a map under the top-level
 * argument. Writing is checked for key order and number text.
 */
#include <gtest/gtest.h>

#include "util/strict_json.hpp"

using namespace tovrin;

TEST(StrictJson, RefusesDuplicatesAtAnyDepthAndBadText) {
    EXPECT_EQ(parse_json_strict(R"({"a": {"b": [1, {"c": 2}]}})")["a"]["b"][1]["c"], 2);
    for (const char* text : {R"({"a": 1, "a": 2})", R"({"x": {"b": 1, "b": 1}})", R"([{"k": 1, "k": 1}])"}) {
        SCOPED_TRACE(text);
        try {
            parse_json_strict(text);
            FAIL();
        } catch (const JsonReadError& e) {
            EXPECT_NE(std::string(e.what()).find("duplicate field"), std::string::npos);
        }
    }
    EXPECT_THROW(parse_json_strict("{"), JsonReadError);
    EXPECT_THROW(parse_json_strict("{} x"), JsonReadError);
}

TEST(StrictJson, ArgumentDuplicatesAreChargedToTheirArgument) {
    std::map<std::string, std::string> errors;
    // The repeated `y` lies inside "bad", so the map key is the outer argument and the message
    // names the inner field. For "twice" the two names coincide.
    Json j = parse_json_args(R"({"good": {"x": 1}, "bad": {"y": 1, "y": 2}, "twice": 1, "twice": 2})", errors);
    EXPECT_EQ(j["good"]["x"], 1);
    EXPECT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors["bad"], "duplicate field `y`");
    EXPECT_EQ(errors["twice"], "duplicate field `twice`");
}

TEST(StrictJson, KeyOrderIsKeptAndNumbersDumpAsWritten) {
    Json j = Json::object();
    j["z"] = 1;
    j["a"] = 18.0;
    EXPECT_EQ(to_json_text(j), R"({"z":1,"a":18.0})");
    SortedJson s = SortedJson::object();
    s["z"] = 1;
    s["a"] = 2;
    EXPECT_EQ(to_json_text(s), R"({"a":2,"z":1})");
}
