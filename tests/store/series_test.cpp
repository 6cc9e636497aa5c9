// Numbering series: number format, prefix rule, and the three series commands.
#include <gtest/gtest.h>

#include "store/series.hpp"
#include "support/test_app.hpp"

namespace tovrin {
namespace {

TEST(InvoiceNumber, Format) {
    struct Case {
        const char* prefix;
        std::int64_t padding, number;
        const char* out;
    };
    // Padding is the least number of digits, not a fixed width: with 3, number 7 becomes "007" but
    // 1234 keeps all its digits. Paddings of 0, 1 and -4 all give "A-5".
    const Case cases[] = {
        {"INV/", 3, 7, "INV/007"}, {"INV/", 3, 1234, "INV/1234"}, {"A-", 0, 5, "A-5"},
        {"A-", 1, 5, "A-5"},       {"A-", -4, 5, "A-5"},          {"X", 8, 1, "X00000001"},
        {"", 2, 0, "00"},
    };
    for (const auto& c : cases) EXPECT_EQ(format_invoice_number(c.prefix, c.padding, c.number), c.out);
    // A padding far out of range ends in an AppError, not in a number with thousands of zeros.
    EXPECT_THROW(format_invoice_number("X", 70000, 1), AppError);  // hand-edited database
}

TEST(SeriesPrefix, Rules) {
    struct Case {
        const char* prefix;
        std::int64_t padding;
        std::optional<std::string> error;
    };
    // An empty optional means that the prefix is accepted. The length is the prefix plus the
    // padding, with at least one digit counted: nine letters with padding 7 make 16 and pass, with
    // 8 they make 17. Fifteen letters with padding 0 still count as 15 + 1. The bytes C3 89 are a
    // letter in UTF-8, but only ASCII letters and digits may start a prefix.
    const Case cases[] = {
        {"INV/2026-", 3, std::nullopt},
        {"", 3, "Series prefix cannot be empty"},
        {"-INV", 3, "Series prefix must start with a letter or digit"},
        {"\xC3\x89INV", 3, "Series prefix must start with a letter or digit"},
        {"INV 26", 3, "Series prefix may only contain letters, digits, '-' and '/' (no spaces)"},
        {"INV_26", 3, "Series prefix may only contain letters, digits, '-' and '/' (no spaces)"},
        {"ABCDEFGHI", 8, "Series prefix plus number padding is 17 characters; invoice numbers can be at most 16"},
        {"ABCDEFGHI", 7, std::nullopt},
        {"ABCDEFGHIJKLMNO", 0, std::nullopt},  // 15 + 1
        {"ABCDEFGHIJKLMNOP", 0, "Series prefix plus number padding is 17 characters; invoice numbers can be at most 16"},
    };
    for (const auto& c : cases) EXPECT_EQ(validate_series_prefix(c.prefix, c.padding), c.error) << c.prefix;
}

TEST(SeriesCommands, StartNewSeriesTrimsClampsAndRetiresOthers) {
    test::TestApp app;
    // A new application already has one active series, which is why the list below holds two after
    // a single start.
    Json seeded = app.ok("get_active_series");
    ASSERT_TRUE(seeded.is_object());
    EXPECT_EQ(seeded["padding"], 3);

    // The prefix is trimmed, and a padding of 20 is lowered to 8 without an error, so the first
    // number has seven zeros before the 1.
    Json s = app.ok("start_new_series", {{"prefix", "  ABC/ \t"}, {"padding", 20}});
    EXPECT_EQ(s["prefix"], "ABC/");
    EXPECT_EQ(s["padding"], 8);
    EXPECT_EQ(s["nextNumber"], 1);
    EXPECT_EQ(s["isActive"], true);
    EXPECT_EQ(s["nextInvoiceNumber"], "ABC/00000001");
    std::vector<std::string> keys;
    for (auto& [k, v] : s.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "prefix", "padding", "nextNumber", "isActive", "createdAt",
                                              "nextInvoiceNumber"}));

    EXPECT_EQ(app.ok("get_active_series"), s);
    Json list = app.ok("list_series");
    ASSERT_EQ(list.size(), 2u);
    // The new series is listed first; the earlier one stays in the list and only loses its active
    // mark.
    EXPECT_EQ(list[0], s);
    EXPECT_EQ(list[1]["id"], seeded["id"]);
    EXPECT_EQ(list[1]["isActive"], false);

    // Paddings below 1 are raised to 1. Starting "Z" twice also shows that a prefix may be used
    // again: two series from before and these two make the 4 below.
    for (int p : {0, -5}) {
        EXPECT_EQ(app.ok("start_new_series", {{"prefix", "Z"}, {"padding", p}})["padding"], 1);
    }
    EXPECT_EQ(app.ok("list_series").size(), 4u);
}

TEST(SeriesCommands, RefusalsChangeNothing) {
    test::TestApp app;
    Json before = app.ok("list_series");
    EXPECT_EQ(app.err("start_new_series", {{"prefix", "   "}, {"padding", 3}}), "Series prefix cannot be empty");
    EXPECT_EQ(app.err("start_new_series", {{"prefix", "INV 26"}, {"padding", 3}}),
              "Series prefix may only contain letters, digits, '-' and '/' (no spaces)");
    EXPECT_EQ(app.err("start_new_series", {{"prefix", "INV"}, {"padding", 3.0}}),
              "invalid args `padding` for command `start_new_series`: invalid type for `padding`: floating point `3.0`, expected i64");
    // The comparison covers whole records, so a refusal that had already retired the active series
    // would show up here.
    EXPECT_EQ(app.ok("list_series"), before);
}

TEST(SeriesCommands, FailedInsertRollsBackTheRetirement) {
    test::TestApp app;
    Json active = app.ok("get_active_series");
    app.state().db.with([](db::Connection& c) {
        // The trigger makes the insert of the new series fail inside the database. If the old
        // series were retired outside the same transaction, this failure would leave no active
        // series at all.
        c.exec_batch("CREATE TRIGGER refuse_series BEFORE INSERT ON invoice_series BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    });
    EXPECT_EQ(app.err("start_new_series", {{"prefix", "NEW"}, {"padding", 3}}), "refused");
    EXPECT_EQ(app.ok("get_active_series"), active);
}

TEST(SeriesCommands, NoSeriesAtAll) {
    test::TestApp app;
    app.state().db.with([](db::Connection& c) { c.execute("DELETE FROM invoice_series"); });
    // Having no active series is answered with null and is not an error, so callers must be ready
    // for it.
    EXPECT_TRUE(app.ok("get_active_series").is_null());
    EXPECT_EQ(app.ok("list_series"), Json::array());
}

}  // namespace
}  // namespace tovrin
