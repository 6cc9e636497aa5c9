/*
 * Runs the draft commands against a test database and checks how drafts are stored, listed,
 * returned and refused. Most calls go through ok, which gives the command's result, or err, which
 * gives its error text. The sql helper goes past the commands, either to see the stored text or to
 * plant rows that save_draft would not accept. Listing order depends on the save time, so the
 * ordering test sets the clock before its saves.
 */
#include <gtest/gtest.h>

#include "invoicing/invoice_fixture.hpp"

namespace tovrin::test {
namespace {

using Drafts = InvoiceDb;

// `levels` arrays, one inside the other.
std::string nested(std::size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST_F(Drafts, LaterSaveWithinTheSameSecondListsFirst) {
    // The three saves fall 0, 400 and 900 ms into one second, so a time kept in whole seconds
    // could not tell them apart.
    set_now(utc(2026, 4, 1, 10, 0, 0));
    // A null id and, in the next save, a missing one both create a new draft.
    const auto a = ok("save_draft", {{"id", nullptr}, {"payload", {{"clientName", "A"}}}}).get<std::int64_t>();
    set_now(utc(2026, 4, 1, 10, 0, 0, 400));
    const auto b = ok("save_draft", {{"payload", {{"clientName", "B"}}}}).get<std::int64_t>();
    set_now(utc(2026, 4, 1, 10, 0, 0, 900));
    const auto c = ok("save_draft", {{"payload", {{"clientName", "C"}}}}).get<std::int64_t>();
    EXPECT_NE(a, b);

    auto order = [&] {
        std::vector<std::int64_t> ids;
        for (const auto& row : ok("list_drafts")) ids.push_back(row["id"].get<std::int64_t>());
        return ids;
    };
    EXPECT_EQ(order(), (std::vector<std::int64_t>{c, b, a}));

    // Saving again moves a draft to the top; equal times fall back to the higher id.
    set_now(utc(2026, 4, 1, 10, 0, 1));
    // The clock stands still for these two saves, so b comes before a only by its higher id. Draft
    // c has the highest id of all but an older time, and drops to the end.
    EXPECT_EQ(ok("save_draft", {{"id", a}, {"payload", {{"clientName", "A2"}}}}), a);
    EXPECT_EQ(ok("save_draft", {{"id", b}, {"payload", {{"clientName", "B2"}}}}), b);
    EXPECT_EQ(order(), (std::vector<std::int64_t>{b, a, c}));
}

TEST_F(Drafts, ListTakesOnlyATextNameAndANumericTotal) {
    // The newest draft is listed first, so this payload comes back as rows[3] and the plain text
    // as rows[0]. A number is not turned into a name, nor the text "1234.5" into a total; both are
    // listed as null.
    ok("save_draft", {{"payload", Json::parse(R"({"clientName": 42, "total": "1234.5"})")}});
    ok("save_draft", {{"payload", Json::parse(R"({"clientName": "", "total": 1234.5})")}});
    ok("save_draft", {{"payload", Json::parse(R"([1, 2])")}});
    ok("save_draft", {{"payload", "just text"}});
    const Json rows = ok("list_drafts");
    ASSERT_EQ(rows.size(), 4u);
    // Comparing the text fixes the key order and rules out extra keys. The time is copied from the
    // row itself, so its value is not checked.
    EXPECT_EQ(rows[0].dump(), Json::parse(R"({"id":4,"updatedAt":)" + rows[0]["updatedAt"].dump() +
                                          R"(,"clientName":null,"total":null})")
                                  .dump());
    EXPECT_TRUE(rows[1]["clientName"].is_null());
    EXPECT_EQ(rows[2]["clientName"], "");
    EXPECT_EQ(rows[2]["total"], 1234.5);
    EXPECT_TRUE(rows[3]["clientName"].is_null());
    EXPECT_TRUE(rows[3]["total"].is_null());
}

TEST_F(Drafts, PayloadIsStoredWithSortedKeysAndReturnedUnchanged) {
    const Json payload = Json::parse(R"({"version":1,"items":[{"z":1,"a":2}],"clientName":"Acme"})");
    const auto id = ok("save_draft", {{"payload", payload}}).get<std::int64_t>();
    // Reads the column directly, because get_draft returns parsed JSON and would not show how the
    // text is stored.
    const std::string stored = sql([&](db::Connection& c) {
        return c.query_row("SELECT payload FROM invoice_drafts WHERE id = ?1", [](const db::Row& r) { return r.text(0); },
                           id);
    });
    EXPECT_EQ(stored, R"({"clientName":"Acme","items":[{"a":2,"z":1}],"version":1})");
    // Both sides are sorted before comparing, so this checks the content and not the order of the
    // keys.
    EXPECT_EQ(SortedJson(ok("get_draft", {{"id", id}})), SortedJson(payload));
    EXPECT_EQ(ok("get_draft", {{"id", ok("save_draft", {{"payload", "x"}})}}), "x");
}

TEST_F(Drafts, MissingAndCorruptedDrafts) {
    // An unknown id is refused instead of being created, as the count of 0 on the next line
    // confirms.
    EXPECT_EQ(err("save_draft", {{"id", 77}, {"payload", Json::object()}}), "Draft not found");
    EXPECT_EQ(count("invoice_drafts"), 0);
    EXPECT_EQ(err("get_draft", {{"id", 77}}), "Draft not found");
    // Deleting a draft that doesn't exist succeeds, so a repeated delete does no harm.
    EXPECT_EQ(ok("delete_draft", {{"id", 77}}), nullptr);

    // Plants text that is not JSON, which can't be sent as a payload. The draft must still be
    // listed, without a name, and deleted by its id, though opening it fails.
    const std::int64_t id = sql([](db::Connection& c) {
        c.execute("INSERT INTO invoice_drafts (payload, updated_at) VALUES ('{not json', 'x')");
        return c.last_insert_rowid();
    });
    const Json rows = ok("list_drafts");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0]["clientName"].is_null());
    // Only the start is compared, since the rest is the parser's own wording.
    EXPECT_EQ(err("get_draft", {{"id", id}}).rfind("Draft is corrupted: ", 0), 0u);
    EXPECT_EQ(ok("delete_draft", {{"id", id}}), nullptr);
    EXPECT_EQ(count("invoice_drafts"), 0);
}

TEST_F(Drafts, DeepPayloadsAreRefusedAndNeverEndTheProcess) {
    // The argument object is the outermost level: the payload itself may nest one level less.
    auto save = [&](std::size_t levels) {
        // The payload is pasted in as text, so the depth limit is met when the request is parsed.
        return dispatcher_.call(json_request("save_draft", R"({"payload": )" + nested(levels) + "}"));
    };
    // With a limit of 512, 511 arrays inside the argument object just fit.
    const CommandReply at_limit = save(kMaxJsonDepth - 1);
    ASSERT_EQ(at_limit.kind, CommandReply::Kind::Json) << at_limit.text;
    // The reply's text is the new draft's id, used here to read the payload back whole.
    EXPECT_EQ(to_json_text(ok("get_draft", {{"id", Json::parse(at_limit.text)}})), nested(kMaxJsonDepth - 1));
    // One level too many and a depth that could exhaust the stack of an unlimited recursive parser
    // must give the same plain error.
    for (std::size_t levels : {kMaxJsonDepth, std::size_t{70'000}}) {
        const CommandReply r = save(levels);
        EXPECT_EQ(r.kind, CommandReply::Kind::Error);
        EXPECT_EQ(r.text, "invalid args `payload` for command `save_draft`: JSON nested deeper than 512 levels");
    }
    // Only the draft at the limit was stored; the refused saves left no row.
    EXPECT_EQ(count("invoice_drafts"), 1);

    // A stored payload deeper than that (an older database, a restored backup) is listed and reported.
    const std::int64_t id = sql([](db::Connection& c) {
        c.execute("INSERT INTO invoice_drafts (payload, updated_at) VALUES (?1, 'x')", nested(70'000));
        return c.last_insert_rowid();
    });
    // One unreadable draft must not make the whole list fail.
    EXPECT_EQ(ok("list_drafts").size(), 2u);
    EXPECT_EQ(err("get_draft", {{"id", id}}), "Draft is corrupted: JSON nested deeper than 512 levels");
}

}  // namespace
}  // namespace tovrin::test
