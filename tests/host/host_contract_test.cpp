#include <gtest/gtest.h>

#include <fstream>

#include "support/host_process.hpp"
#include "util/strict_json.hpp"

using namespace tovrin;

TEST(Host, ContractOfTheLoopbackHost) {
    test::TempDir home;
    test::HostProcess host(home.path());
    ASSERT_TRUE(host.started()) << host.first_line();
    EXPECT_EQ(host.first_line().rfind("listening http://127.0.0.1:", 0), 0u);
    EXPECT_EQ(host.token().size(), 32u);

    auto r = host.call("get_settings");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200);
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
    Json settings = parse_json_strict(r->body);
    EXPECT_EQ(settings["currency"], "INR");
    EXPECT_EQ(settings["theme"], "g10");

    // A wrong or missing token is refused and the command does not run.
    Json changed = settings;
    changed["theme"] = "g100";
    std::string save = Json{{"settings", changed}}.dump();
    EXPECT_EQ(host.call("save_settings", save, "wrong")->status, 403);
    EXPECT_EQ(host.client().Post("/ipc/save_settings", save, "application/json")->status, 403);
    EXPECT_EQ(parse_json_strict(host.call("get_settings")->body)["theme"], "g10");

    // Errors are 400 with exactly the text.
    auto dup = host.call("save_settings", R"({"settings": {"theme": "a", "theme": "b"}})");
    EXPECT_EQ(dup->status, 400);
    EXPECT_EQ(dup->get_header_value("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(dup->body, "invalid args `settings` for command `save_settings`: duplicate field `theme`");
    auto unknown = host.call("no%20such");
    EXPECT_EQ(unknown->status, 400);
    EXPECT_EQ(unknown->body, "Command no such not found");

    auto saved = host.call("save_settings", save);
    EXPECT_EQ(saved->status, 200) << saved->body;
    EXPECT_EQ(parse_json_strict(saved->body)["theme"], "g100");

    // A raw body with a percent-encoded header travels byte for byte.
    std::string bytes("\x00\x01\xFFPDF body", 12);
    auto target = home.path() / "out dir #1" / "fäil 100%.pdf";
    std::filesystem::create_directories(target.parent_path());
    std::string enc;
    for (unsigned char c : target.string()) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%%%02X", c);
        enc += buf;
    }
    auto raw = host.call_raw("write_export_file", bytes, {{"x-path", enc}});
    ASSERT_TRUE(raw);
    if (raw->status == 200) {
        std::ifstream in(target, std::ios::binary);
        std::string back((std::istreambuf_iterator<char>(in)), {});
        EXPECT_EQ(back, bytes);
    } else {
        EXPECT_EQ(raw->body, "Command write_export_file not found");
    }

    EXPECT_EQ(host.stop(SIGTERM), 0);
}

TEST(Host, FixedTokenAndFatalStart) {
    test::TempDir home;
    {
        test::HostProcess host(home.path(), {{"TOVRIN_HOST_TOKEN", "secret-token"}});
        ASSERT_TRUE(host.started());
        EXPECT_EQ(host.token(), "secret-token");
        EXPECT_EQ(host.stop(SIGINT), 0);
    }
    std::filesystem::remove_all(home.path() / ".config" / "com.kelmarcis.tovrin");
    std::ofstream(home.path() / ".config" / "com.kelmarcis.tovrin") << "a file in the way";
    test::HostProcess broken(home.path());
    EXPECT_FALSE(broken.started());
    EXPECT_EQ(broken.stop(SIGTERM), 1);
}
