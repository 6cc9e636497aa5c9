#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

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

namespace {

int connect_to(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One command on a raw connection: the answer's head and body, or nothing when the connection
// failed or was closed before a whole answer came.
std::optional<std::pair<std::string, std::string>> call_on(int fd, const std::string& token) {
    const std::string request = "POST /ipc/get_settings HTTP/1.1\r\nHost: 127.0.0.1\r\nx-tovrin-token: " + token +
                                "\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request.size())) {
        return std::nullopt;
    }
    std::string in;
    char buf[4096];
    for (;;) {
        const auto end = in.find("\r\n\r\n");
        if (end != std::string::npos) {
            const auto cl = in.find("Content-Length: ");
            if (cl != std::string::npos && cl < end) {
                const std::size_t length = std::stoul(in.substr(cl + 16));
                if (in.size() >= end + 4 + length) return std::pair(in.substr(0, end), in.substr(end + 4, length));
            }
        }
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10'000) <= 0) return std::nullopt;
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) return std::nullopt;
        in.append(buf, static_cast<std::size_t>(n));
    }
}

// Whether the peer has closed the connection in order (a FIN, not a reset), seen without sending.
bool closed_in_order(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 0) != 1) return false;
    char b;
    return ::recv(fd, &b, 1, MSG_DONTWAIT) == 0;
}

}  // namespace

// A browser reuses a kept-alive connection unless it has seen the host close it; a request sent
// as the close happens fails at the network level. So answers announce a keep-alive time well
// within the host's own, the host keeps a silent connection open that long and then some, and it
// closes it in order afterwards, so that the client sees the close before it sends.
TEST(Host, KeptAliveConnectionsAnnounceTheirIdleTimeAndCloseInOrderAfterTheirOwn) {
    using namespace std::chrono_literals;
    test::TempDir home;
    test::HostProcess host(home.path(), {{"TOVRIN_HOST_IDLE_MS", "3000"}});
    ASSERT_TRUE(host.started()) << host.first_line();
    const int used = connect_to(host.port());
    const int unused = connect_to(host.port());  // as a browser opens one ahead of need
    ASSERT_GE(used, 0);
    ASSERT_GE(unused, 0);

    auto first = call_on(used, host.token());
    ASSERT_TRUE(first);
    EXPECT_NE(first->first.find("\r\nConnection: keep-alive\r\n"), std::string::npos) << first->first;
    EXPECT_NE(first->first.find("\r\nKeep-Alive: timeout=1"), std::string::npos) << first->first;

    // Silent for twice the announced time, still under the host's own: both are answered.
    std::this_thread::sleep_for(2s);
    EXPECT_FALSE(closed_in_order(used));
    EXPECT_FALSE(closed_in_order(unused));
    auto again = call_on(used, host.token());
    ASSERT_TRUE(again) << "a connection silent within the host's time-out was dropped";
    EXPECT_EQ(again->first.rfind("HTTP/1.1 200 ", 0), 0u);
    auto late_first = call_on(unused, host.token());
    ASSERT_TRUE(late_first) << "an unused connection silent within the host's time-out was dropped";
    EXPECT_EQ(late_first->first.rfind("HTTP/1.1 200 ", 0), 0u);

    // Silent past the host's time-out: closed in order, visible before anything is sent.
    std::this_thread::sleep_for(3800ms);
    EXPECT_TRUE(closed_in_order(used));
    EXPECT_TRUE(closed_in_order(unused));
    ::close(used);
    ::close(unused);

    // A new connection is served as ever.
    const int fresh = connect_to(host.port());
    ASSERT_GE(fresh, 0);
    auto answered = call_on(fresh, host.token());
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->first.rfind("HTTP/1.1 200 ", 0), 0u);
    ::close(fresh);
}

// Some clients and proxies shut down their sending side once the request is out. The request
// is still run and answered, whole, and the host closes the connection after its answer; one
// cut short by the half-close is dropped without an answer and without running.
TEST(Host, ARequestFollowedByAHalfCloseIsAnsweredAndTheConnectionClosed) {
    test::TempDir home;
    test::HostProcess host(home.path());
    ASSERT_TRUE(host.started()) << host.first_line();
    Json settings = parse_json_strict(host.call("get_settings")->body);
    const auto save_request = [&](const std::string& theme, std::size_t cut) {
        settings["theme"] = theme;
        const std::string body = Json{{"settings", settings}}.dump();
        std::string request = "POST /ipc/save_settings HTTP/1.1\r\nHost: 127.0.0.1\r\nx-tovrin-token: " + host.token() +
                              "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                              "\r\n\r\n" + body;
        return request.substr(0, request.size() - cut);
    };
    const auto send_and_half_close = [&](const std::string& request) {
        const int fd = connect_to(host.port());
        EXPECT_EQ(::send(fd, request.data(), request.size(), MSG_NOSIGNAL), static_cast<ssize_t>(request.size()));
        ::shutdown(fd, SHUT_WR);
        std::string in;
        char buf[4096];
        for (;;) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 10'000) <= 0) {
                in += "<no close within 10 s>";
                break;
            }
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;  // the host closed the connection
            in.append(buf, static_cast<std::size_t>(n));
        }
        ::close(fd);
        return in;
    };

    for (const std::string theme : {"g100", "g10"}) {  // pipelined behind another request, too
        const std::string whole = theme == "g10" ? save_request("g100", 0) + save_request("g10", 0) : save_request(theme, 0);
        const std::string answer = send_and_half_close(whole);
        // Every request answered (the half-close may reach the host before or after it has read
        // them, so the last answer may or may not announce the close), then the close.
        EXPECT_EQ(answer.rfind("HTTP/1.1 200 ", 0), 0u) << answer;
        std::size_t answers = 0;
        for (auto at = answer.find("HTTP/1.1 200 "); at != std::string::npos; at = answer.find("HTTP/1.1 200 ", at + 1)) ++answers;
        EXPECT_EQ(answers, theme == "g10" ? 2u : 1u) << answer;
        EXPECT_EQ(answer.find("<no close"), std::string::npos) << answer;
        EXPECT_EQ(parse_json_strict(host.call("get_settings")->body)["theme"], theme);
    }

    EXPECT_EQ(send_and_half_close(save_request("g100", 5)), "");
    EXPECT_EQ(parse_json_strict(host.call("get_settings")->body)["theme"], "g10");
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
