/*
 * Checks the layer between a caller and the command bodies: which names are known, how requests
 * are turned into arguments and which error texts come back. Some tests go through a TestApp with
 * its state, while others run a small body directly through run_command_body, with null for the
 * remaining context arguments. Error texts are compared in full, so a change of wording fails
 * here. The last two tests cover the database lock, which an unexpected exception leaves poisoned
 * and an ordinary database error leaves usable.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "support/test_app.hpp"

using namespace tovrin;
using tovrin::test::TestApp;

TEST(CommandTable, HasTheSixtySixCommandsWithTheirModes) {
    const auto& t = command_table();
    EXPECT_EQ(t.size(), 66u);
    std::set<std::string_view> names;
    int async = 0;
    for (const auto& c : t) {
        names.insert(c.name);
        async += c.mode == CommandMode::Async;
    }
    // A set drops repeats, so this equals the table size only if the names are unique.
    EXPECT_EQ(names.size(), 66u);
    EXPECT_EQ(async, 16);
}

TEST(CommandLayer, LayerErrorTexts) {
    TestApp app;
    struct Case {
        std::string name;
        std::string args;
        std::string expected;
    };
    // Names must match exactly, including case and a trailing space. The settings cases go from a
    // missing argument and a wrong type to a repeated and a missing field.
    const std::vector<Case> cases = {
        {"Get_settings", "{}", "Command Get_settings not found"},
        {"get_settings ", "{}", "Command get_settings  not found"},
        {"no_such_command", "{}", "Command no_such_command not found"},
        {"save_settings", "{}",
         "invalid args `settings` for command `save_settings`: command save_settings missing required key settings"},
        {"save_settings", R"({"settings": 5})",
         "invalid args `settings` for command `save_settings`: invalid type: integer `5`, expected struct Settings"},
        {"save_settings", R"({"settings": {"vendorName": "a", "vendorName": "b"}})",
         "invalid args `settings` for command `save_settings`: duplicate field `vendorName`"},
        {"save_settings", R"({"settings": {}})",
         "invalid args `settings` for command `save_settings`: missing field `vendorName`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " " + c.args);
        EXPECT_EQ(app.err(app.call_text(c.name, c.args)), c.expected);
    }
}

TEST(CommandLayer, MissingStateIsReportedBeforeTheBodyRuns) {
    test::RecordingShell shell;
    // Only the shell is handed over, so get_settings finds no application state to work on.
    Dispatcher d(&shell);
    CommandReply r = d.call("get_settings");
    EXPECT_EQ(r.text,
              "state not managed for field `state` on command `get_settings`. You must call `.manage()` before using this "
              "command");
}

TEST(CommandLayer, RawBodyAndHeaderRulesHoldForRegisteredBodies) {
    // A body of our own, registered under a table name no family uses in this program.
    test::TempDir dir;
    TestApp app;
    CommandInfo info{"write_export_file", CommandMode::Sync, LockKind::None, true};
    auto run = [&](CommandRequest req, auto&& body) {
        CommandContext ctx(info, std::move(req), nullptr, nullptr, nullptr);
        return run_command_body(body, ctx);
    };
    auto reads_path = [](CommandContext& ctx) -> Answer {
        // Called for its check alone: a request with JSON arguments is refused here, before the
        // header is looked at.
        ctx.body();
        return Json(ctx.text_header("x-path"));
    };
    EXPECT_EQ(run(json_request("write_export_file", "{}"), reads_path).text, "Expected a raw binary request body");
    CommandRequest raw;
    raw.name = "write_export_file";
    raw.payload = Bytes{1, 2, 3};
    EXPECT_EQ(run(raw, reads_path).text, "Missing x-path header");
    // Percent-decoding gives "/", a space, "#" and "%", and C3 A9 joins to one "é". The reply is
    // JSON, hence the quotes in the expected text.
    raw.headers["x-path"] = "%2Ftmp%2Fa%20b%23%25%C3%A9.pdf";
    EXPECT_EQ(run(raw, reads_path).text, "\"/tmp/a b#%é.pdf\"");
    // The byte 0xFF cannot occur in UTF-8.
    raw.headers["x-path"] = "%FF";
    EXPECT_EQ(run(raw, reads_path).text, "The path header is not valid UTF-8");
    auto wants_key = [](CommandContext& ctx) -> Answer { return Json(ctx.i64("id")); };
    EXPECT_EQ(run(raw, wants_key).text,
              "invalid args `id` for command `write_export_file`: command write_export_file expected a value for key id "
              "but the IPC call used a bytes payload");
}

TEST(CommandLayer, ArgumentReadersAreStrict) {
    CommandInfo info{"delete_bank", CommandMode::Sync, LockKind::W, true};
    auto run = [&](const std::string& args) {
        CommandContext ctx(info, json_request("delete_bank", args), nullptr, nullptr, nullptr);
        return run_command_body([](CommandContext& c) -> Answer { return Json(c.i64("id")); }, ctx).text;
    };
    auto prefix = std::string("invalid args `id` for command `delete_bank`: ");
    EXPECT_EQ(run("{}"), prefix + "command delete_bank missing required key id");
    EXPECT_EQ(run(R"({"id": "7"})"), prefix + "invalid type for `id`: string \"7\", expected i64");
    // A whole value is not enough: a number written with a point or exponent counts as floating
    // point, and 1e3 is reported as 1000.0.
    EXPECT_EQ(run(R"({"id": 12.0})"), prefix + "invalid type for `id`: floating point `12.0`, expected i64");
    EXPECT_EQ(run(R"({"id": 1e3})"), prefix + "invalid type for `id`: floating point `1000.0`, expected i64");
    // One above the largest i64 is still an integer but out of range, so the text says invalid
    // value, not invalid type.
    EXPECT_EQ(run(R"({"id": 9223372036854775808})"), prefix + "invalid value for `id`: integer `9223372036854775808`, expected i64");
    EXPECT_EQ(run(R"({"id": 9223372036854775807, "unknown": 1})"), "9223372036854775807");
    EXPECT_EQ(run(R"({"id": -9223372036854775808})"), "-9223372036854775808");

    auto opt = [&](const std::string& args) {
        CommandContext ctx(info, json_request("delete_bank", args), nullptr, nullptr, nullptr);
        return run_command_body(
                   [](CommandContext& c) -> Answer {
                       // A missing key and an explicit null both count as absent.
                       auto v = c.opt_i64("id");
                       return v ? Json(*v) : Json("absent");
                   },
                   ctx)
            .text;
    };
    EXPECT_EQ(opt("{}"), "\"absent\"");
    EXPECT_EQ(opt(R"({"id": null})"), "\"absent\"");
    EXPECT_EQ(opt(R"({"id": 3})"), "3");
}

TEST(CommandLayer, PoisonedMutexStaysPoisonedForDatabaseCommandsOnly) {
    TestApp app;
    EXPECT_THROW(app.state().db.with([](db::Connection&) -> int { throw std::logic_error("unexpected"); }),
                 std::logic_error);
    // An ordinary failure inside does not poison; an unexpected one did.
    EXPECT_EQ(app.err("get_settings"), "poisoned lock: another task failed inside");
    // Asked twice because reporting the error must not clear the poisoned state.
    EXPECT_EQ(app.err("get_settings"), "poisoned lock: another task failed inside");
    EXPECT_TRUE(app.state().db.poisoned());
}

TEST(CommandLayer, OrdinaryFailuresDoNotPoison) {
    TestApp app;
    // The query yields no row, which query_row reports as DbError. That passes through to the
    // caller and the lock stays usable, as the real command below shows.
    EXPECT_THROW(app.state().db.with([](db::Connection& c) { return c.query_row("SELECT 1 WHERE 0", [](const db::Row&) { return 0; }); }),
                 db::DbError);
    EXPECT_FALSE(app.state().db.poisoned());
    EXPECT_EQ(app.ok("get_settings")["currency"], "INR");
}
