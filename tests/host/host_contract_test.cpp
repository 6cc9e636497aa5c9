#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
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
    auto target = home.path() / "out dir #1" / "fäil 100%41.pdf";  // "%41" stays as it is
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

TEST(Host, EmptyHeaderValuesArriveAsPresentButEmpty) {
    test::TempDir home;
    test::HostProcess host(home.path());
    ASSERT_TRUE(host.started()) << host.first_line();
    const std::string pdf = "%PDF-1.7 x";
    auto r = host.call_raw("archive_pdf", pdf, {{"x-invoice-id", ""}, {"x-fingerprint", "f"}});
    EXPECT_EQ(r->body, "x-invoice-id must be a number");
    r = host.call_raw("archive_pdf", pdf, {{"x-invoice-id", "1"}, {"x-fingerprint", ""}});
    EXPECT_EQ(r->body, "x-fingerprint must be 1-256 characters");
    r = host.call_raw("archive_pdf", pdf, {{"x-invoice-id", "1"}});
    EXPECT_EQ(r->body, "Missing x-fingerprint header");
}

TEST(Host, DeepJsonIsRefusedAndTheHostGoesOn) {
    test::TempDir home;
    test::HostProcess host(home.path());
    ASSERT_TRUE(host.started()) << host.first_line();
    const std::string deep = std::string(70'000, '[') + std::string(70'000, ']');
    auto r = host.call("save_draft", R"({"payload": )" + deep + "}");
    EXPECT_EQ(r->status, 400);
    EXPECT_EQ(r->body, "invalid args `payload` for command `save_draft`: JSON nested deeper than 512 levels");
    r = host.call("get_settings", deep);
    EXPECT_EQ(r->body, "invalid args for command `get_settings`: JSON nested deeper than 512 levels");
    EXPECT_EQ(host.call("get_settings")->status, 200);
}

TEST(Host, IdleConnectionsDoNotStarveARealCall) {
    test::TempDir home;
    test::HostProcess host(home.path());
    ASSERT_TRUE(host.started()) << host.first_line();
    std::vector<int> idle;
    for (int i = 0; i < 200; ++i) {
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(host.port()));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        if (i % 2 == 1) {
            const std::string cut_off = "POST /ipc/get_settings HTTP/1.1\r\nx-tovrin-";
            ASSERT_GT(::send(fd, cut_off.data(), cut_off.size(), MSG_NOSIGNAL), 0);
        }
        idle.push_back(fd);
    }
    // Far longer than the call takes; it only keeps a starved call from hanging the test.
    host.client().set_read_timeout(10, 0);
    auto r = host.call("get_settings");
    ASSERT_TRUE(r) << httplib::to_string(r.error());
    EXPECT_EQ(r->status, 200);
    for (int fd : idle) ::close(fd);
}

TEST(Host, UnderTestARestartedHostIsAChildThatEndsWithTheFirst) {
    test::TempDir home;
    test::HostProcess host(home.path(), {}, {"--under-test"});
    ASSERT_TRUE(host.started()) << host.first_line();
    const int first_port = host.port();
    auto r = host.call("restart_app");
    EXPECT_EQ(r->body, "null");
    const std::string line = host.next_line();
    ASSERT_EQ(line.rfind("listening http://127.0.0.1:", 0), 0u) << line;
    host.attach(line);
    EXPECT_NE(host.port(), first_port);
    EXPECT_EQ(host.call("get_settings")->status, 200);

    // The new host is the first one's child, and it is gone once the first has ended.
    std::ifstream children("/proc/" + std::to_string(host.pid()) + "/task/" + std::to_string(host.pid()) + "/children");
    pid_t child = 0;
    ASSERT_TRUE(children >> child);
    EXPECT_EQ(host.stop(SIGTERM), 0);
    EXPECT_EQ(::kill(child, 0), -1);
    EXPECT_EQ(errno, ESRCH);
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
