/*
 * Covers three ways of reading JSON and the order in which it is written back. The strict reader
 * throws on any fault, the loose one returns an empty result, and the argument reader notes a
 * fault under the top-level argument it lies in and keeps the others. Depth is tested with
 * generated text, since the limit has to hold long before the input ends.
 */
#include <gtest/gtest.h>

#include "util/strict_json.hpp"

using namespace tovrin;

TEST(StrictJson, RefusesDuplicatesAtAnyDepthAndBadText) {
    EXPECT_EQ(parse_json_strict(R"({"a": {"b": [1, {"c": 2}]}})")["a"]["b"][1]["c"], 2);
    // Equal values do not excuse a repeated key, as the second and third texts show.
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
    // Text after a complete value is refused as well.
    EXPECT_THROW(parse_json_strict("{} x"), JsonReadError);
}

TEST(StrictJson, ArgumentDuplicatesAreChargedToTheirArgument) {
    std::map<std::string, std::string> errors;
    Json j = parse_json_args(R"({"good": {"x": 1}, "bad": {"y": 1, "y": 2}, "twice": 1, "twice": 2})", errors);
    EXPECT_EQ(j["good"]["x"], 1);
    EXPECT_EQ(errors.size(), 2u);
    // The key is the argument and the message names the inner field: y is repeated inside bad, so
    // bad is charged.
    EXPECT_EQ(errors["bad"], "duplicate field `y`");
    EXPECT_EQ(errors["twice"], "duplicate field `twice`");
}

TEST(StrictJson, KeyOrderIsKeptAndNumbersDumpAsWritten) {
    Json j = Json::object();
    j["z"] = 1;
    // A whole double keeps its .0, so 18.0 does not turn into the integer 18 when written.
    j["a"] = 18.0;
    EXPECT_EQ(to_json_text(j), R"({"z":1,"a":18.0})");
    SortedJson s = SortedJson::object();
    s["z"] = 1;
    s["a"] = 2;
    EXPECT_EQ(to_json_text(s), R"({"a":2,"z":1})");
}

// `levels` arrays or objects, one inside the other, around a number.
std::string nested(std::size_t levels, bool objects = false) {
    std::string s;
    // nested(2) gives [[1]], and nested(2, true) gives {"a":{"a":1}}.
    for (std::size_t i = 0; i < levels; ++i) s += objects ? R"({"a":)" : "[";
    s += "1";
    s.append(levels, objects ? '}' : ']');
    return s;
}

TEST(StrictJson, NestingPastTheLimitIsRefusedBeforeItIsBuilt) {
    for (bool objects : {false, true}) {
        SCOPED_TRACE(objects ? "objects" : "arrays");
        // Exactly the limit is still accepted; one level more is refused below.
        EXPECT_NO_THROW(parse_json_strict(nested(kMaxJsonDepth, objects)));
        EXPECT_TRUE(parse_json_loose(nested(kMaxJsonDepth, objects)));
        // The second depth is one at which a reader that recursed per level could run out of
        // stack.
        for (std::size_t levels : {kMaxJsonDepth + 1, std::size_t{70'000}}) {
            SCOPED_TRACE(levels);
            try {
                parse_json_strict(nested(levels, objects));
                ADD_FAILURE() << "accepted";
            } catch (const JsonReadError& e) {
                EXPECT_STREQ(e.what(), "JSON nested deeper than 512 levels");
            }
            EXPECT_FALSE(parse_json_loose(nested(levels, objects)));
        }
    }
    EXPECT_FALSE(parse_json_loose("{not json"));
    // The loose reader accepts a repeated key and the last value wins.
    EXPECT_EQ((*parse_json_loose(R"({"k": 1, "k": 2})"))["k"], 2);
}

TEST(StrictJson, TooDeepArgumentIsChargedToItselfAndTheOthersStand) {
    std::map<std::string, std::string> errors;
    // The reader has to get past all 70,000 levels to find after, without building them.
    Json j = parse_json_args(R"({"before": 1, "deep": )" + nested(70'000, true) + R"(, "after": {"x": [2]}})", errors);
    // Comparing the whole map also proves that neither neighbour was charged.
    EXPECT_EQ(errors, (std::map<std::string, std::string>{{"deep", "JSON nested deeper than 512 levels"}}));
    EXPECT_EQ(j["before"], 1);
    EXPECT_EQ(j["after"]["x"][0], 2);
    // A body that is not an object has no argument to charge: the parse fails.
    EXPECT_THROW(parse_json_args(nested(70'000), errors), JsonReadError);
}
