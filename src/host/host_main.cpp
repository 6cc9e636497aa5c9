// build/tovrin-host: the core without a window, over loopback HTTP, for browser tests and
// scripted checks. It runs the same start-up sequence on the same folders.
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <openssl/rand.h>

#include "commands/command_layer.hpp"
#include "app/embedded_assets.hpp"
#include "app/instance_guard.hpp"
#include "app/restart_delay.hpp"
#include "app/shell_plugins.hpp"
#include "app/startup.hpp"
#include "commands/app/detached_spawn.hpp"
#include "host/http_server.hpp"
#include "host/loop_thread.hpp"
#include "util/file_ops.hpp"
#include "util/text.hpp"

namespace tovrin::host {

namespace {

class PrintingReporter : public StartupReporter {
public:
    void show_fatal(const std::string&, const std::string&) override {}  // the stderr line is enough here
};

// A headless host opens nothing on the desktop: it only says what it would open.
class LoggingOpener : public Opener {
public:
    void open_path(const std::filesystem::path& p) override { std::cerr << "open: " << p.string() << std::endl; }
    void reveal_path(const std::filesystem::path& p) override { std::cerr << "reveal: " << p.string() << std::endl; }
    void open_url(const std::string& url) override { std::cerr << "open url: " << url << std::endl; }
};

class HostShell : public ShellServices {
public:
    HostShell(HttpServer& server, bool under_test) : server_(server), under_test_(under_test) {}
    void exit_app(int code) override {
        exit_code_ = code;
        server_.stop();
    }
    Opener& opener() override { return opener_; }
    // Under test, the restarted host is a child that ends with this one, never a process that
    // outlives the test that started it. It is started once this host has stopped serving, from
    // the main thread: a child is told of its parent's end when the thread that started it ends.
    std::string start_successor(const ProcessLaunch& l) override {
        if (!under_test_) return ShellServices::start_successor(l);
        std::lock_guard<std::mutex> g(m_);
        successor_launch_ = l;
        return "";
    }
    std::optional<ProcessLaunch> successor_launch() {
        std::lock_guard<std::mutex> g(m_);
        return successor_launch_;
    }
    int exit_code() const { return exit_code_; }

private:
    HttpServer& server_;
    bool under_test_;
    LoggingOpener opener_;
    std::atomic<int> exit_code_{0};
    std::mutex m_;
    std::optional<ProcessLaunch> successor_launch_;
};

std::string random_token() {
    unsigned char buf[16];
    if (RAND_bytes(buf, sizeof buf) != 1) std::abort();
    std::string out;
    for (unsigned char c : buf) out += fmt::format("{:02x}", c);
    return out;
}

struct Options {
    int port = 0;
    bool under_test = false;
};

Options parse_options(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--port" && i + 1 < argc) {
            o.port = std::atoi(argv[++i]);
        } else if (a.rfind("--port=", 0) == 0) {
            o.port = std::atoi(a.c_str() + 7);
        } else if (a == "--under-test") {
            o.under_test = true;
        } else {
            std::cerr << "tovrin-host: unknown argument " << a << "\nusage: tovrin-host [--port N] [--under-test]"
                      << std::endl;
            std::exit(2);
        }
    }
    return o;
}

HttpResponse text_response(int status, std::string text) {
    return HttpResponse{status, "text/plain; charset=utf-8", std::move(text)};
}

std::string content_type_of(std::string_view path) {
    std::string type(mime_type_for_path(path));
    if (type == "text/html" || type == "text/css" || type == "text/javascript") type += "; charset=utf-8";
    return type;
}

// A file of the front-end build folder for a request path, or nothing. Only plain names below
// the folder are served: no "..", no hidden names, no links out of it.
std::optional<std::filesystem::path> ui_file(const std::filesystem::path& root, const std::string& request_path) {
    std::string path = percent_decode(request_path);
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos || path.find('\\') != std::string::npos) {
        return std::nullopt;
    }
    if (path.back() == '/') path += "index.html";
    std::filesystem::path rel;
    for (const auto& part : std::filesystem::path(path.substr(1))) {
        const std::string s = part.string();
        if (s.empty() || s.front() == '.') return std::nullopt;
        rel /= part;
    }
    std::error_code ec;
    const auto file = std::filesystem::weakly_canonical(root / rel, ec);
    const auto base = std::filesystem::weakly_canonical(root, ec);
    if (ec || !std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    auto [b, f] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
    if (b != base.end()) return std::nullopt;
    return file;
}

// TOVRIN_HOST_IDLE_MS: how long a kept-alive connection may wait for its next request (tests
// shorten it); anything but a positive whole number keeps the default.
HttpLimits limits_from_environment() {
    HttpLimits limits;
    if (const char* text = std::getenv("TOVRIN_HOST_IDLE_MS")) {
        const std::string_view value(text);
        long long ms = 0;
        auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), ms);
        if (ec == std::errc() && end == value.data() + value.size() && ms > 0) {
            limits.idle_timeout = std::chrono::milliseconds(ms);
        }
    }
    return limits;
}

}  // namespace

int main(int argc, char** argv) {
    Options opts = parse_options(argc, argv);

    // SIGTERM and SIGINT are taken by a thread of their own, so that they end the server cleanly.
    sigset_t sigs;
    sigemptyset(&sigs);
    sigaddset(&sigs, SIGTERM);
    sigaddset(&sigs, SIGINT);
    pthread_sigmask(SIG_BLOCK, &sigs, nullptr);
    signal(SIGPIPE, SIG_IGN);

    // The window's single-instance guard: the host never runs on data that a window (or another
    // host) is using. A restarted host gives the one it replaces time to let go.
    std::vector<std::filesystem::path> folders;
    try {
        folders.push_back(resolve_data_dir());
        folders.push_back(resolve_local_data_dir());
    } catch (const std::exception&) {
        // A folder that cannot be resolved holds no data: the start-up sequence reports why.
    }
    const bool restarted = take_restart_delay().count() > 0;
    InstanceGuard guard(folders);
    switch (guard.take(restarted ? kMaxRestartDelay : std::chrono::milliseconds(0))) {
        case InstanceGuard::Outcome::Primary:
        case InstanceGuard::Outcome::HandedOver:
            break;
        case InstanceGuard::Outcome::NoAnswer:
            std::cerr << "tovrin-host: another Tovrin program is using the data in " << guard.error_folder().string()
                      << "; close it first" << std::endl;
            return 1;
        case InstanceGuard::Outcome::Unusable:
            std::cerr << "tovrin-host: " << guard.error() << std::endl;
            return 1;
    }

    PrintingReporter reporter;
    std::shared_ptr<AppState> state = setup_app(&reporter);
    if (!state) return 1;

    std::function<HttpResponse(const HttpRequest&)> handle;
    HttpServer server([&handle](const HttpRequest& req) { return handle(req); }, limits_from_environment());
    HostShell shell(server, opts.under_test);
    auto dispatcher = std::make_unique<Dispatcher>(&shell);
    dispatcher->set_state(state);
    auto loop = std::make_unique<LoopThread>();

    DialogAnswerQueue dialogs;
    const char* fixed = std::getenv("TOVRIN_HOST_TOKEN");
    const std::string token = fixed != nullptr && *fixed != '\0' ? std::string(fixed) : random_token();
    const char* ui_dir_env = std::getenv("TOVRIN_HOST_UI_DIR");
    const std::string ui_dir = ui_dir_env != nullptr ? ui_dir_env : "";

    auto command = [&](const HttpRequest& req) -> HttpResponse {
        std::string name = percent_decode(std::string_view(req.path).substr(5));
        // The shell's own commands: dialogs answered from the tests' queue, the opener logged.
        if (is_plugin_command(name)) {
            try {
                Json args = req.body.empty() ? Json::object() : parse_json_strict(req.body);
                return HttpResponse{200, "application/json",
                                    to_json_text(answer_plugin_headless(name, args, dialogs, shell.opener()))};
            } catch (const std::exception& e) {
                return text_response(400, e.what());
            }
        }
        CommandRequest call;
        try {
            if (req.header("content-type").value_or("").rfind("application/octet-stream", 0) == 0) {
                call.name = name;
                call.payload = Bytes(req.body.begin(), req.body.end());
            } else {
                call = json_request(name, req.body);
            }
        } catch (const AppError& e) {
            return text_response(400, fmt::format("invalid args for command `{}`: {}", name, e.what()));
        }
        // Values exactly as sent: an empty header is a present header.
        for (const auto& [k, v] : req.headers) {
            if (k.rfind("x-", 0) == 0 && k != "x-tovrin-token") call.headers[k] = v;
        }
        // Commands are delivered on one loop thread, as a window delivers them on its event loop;
        // asynchronous answers come back through the same loop.
        auto promise = std::make_shared<std::promise<CommandReply>>();
        auto fut = promise->get_future();
        Dispatcher* d = dispatcher.get();
        LoopThread* l = loop.get();
        l->post([d, l, promise, call = std::move(call)]() mutable {
            d->dispatch(std::move(call), [l, promise](CommandReply r) {
                l->post([promise, r = std::move(r)]() mutable { promise->set_value(std::move(r)); });
            });
        });
        CommandReply reply = fut.get();
        switch (reply.kind) {
            case CommandReply::Kind::Json: return HttpResponse{200, "application/json", std::move(reply.text)};
            case CommandReply::Kind::Bytes:
                return HttpResponse{200, "application/octet-stream", std::string(reply.bytes.begin(), reply.bytes.end())};
            case CommandReply::Kind::Error: break;
        }
        return text_response(400, std::move(reply.text));
    };

    // Tests queue the answers of the dialog commands here: {"answers": [...]} appends them in
    // order, {"clear": true} empties the queue first. Host only; needs the token.
    auto queue_dialogs = [&](const HttpRequest& req) -> HttpResponse {
        try {
            Json body = parse_json_strict(req.body);
            if (!body.is_object()) throw AppError("expected an object with \"answers\"");
            if (auto c = body.find("clear"); c != body.end() && c->is_boolean() && c->get<bool>()) dialogs.clear();
            if (auto a = body.find("answers"); a != body.end()) {
                if (!a->is_array()) throw AppError("\"answers\" must be a list");
                for (const auto& answer : *a) dialogs.push(answer);
            }
            return HttpResponse{200, "application/json", "null"};
        } catch (const std::exception& e) {
            return text_response(400, e.what());
        }
    };

    // The front end's files, as the window serves them. TOVRIN_HOST_UI_DIR names a front-end build
    // folder to serve first, so a changed front end can be tried without relinking the host.
    auto files = [&](const HttpRequest& req) -> HttpResponse {
        if (!ui_dir.empty()) {
            if (auto file = ui_file(ui_dir, req.path)) {
                try {
                    auto bytes = read_file_bytes(*file);
                    return HttpResponse{200, content_type_of(file->string()), std::string(bytes.begin(), bytes.end())};
                } catch (const std::exception& e) {
                    return text_response(500, e.what());
                }
            }
        }
        const EmbeddedFile* file = find_embedded_file(percent_decode(req.path));
        if (file == nullptr) return text_response(404, "Not found");
        try {
            return HttpResponse{200, content_type_of(file->path), embedded_file_contents(*file)};
        } catch (const std::exception& e) {
            return text_response(500, e.what());
        }
    };

    handle = [&](const HttpRequest& req) -> HttpResponse {
        if (req.method == "GET") return files(req);
        if (req.method != "POST") return text_response(405, "Method not allowed");
        const bool is_command = req.path.rfind("/ipc/", 0) == 0 && req.path.size() > 5;
        if (!is_command && req.path != "/test/dialog") return text_response(404, "Not found");
        if (req.header("x-tovrin-token") != token) return text_response(403, "Forbidden");
        return is_command ? command(req) : queue_dialogs(req);
    };

    const int port = server.listen_loopback(opts.port);
    if (port < 0) {
        std::cerr << "tovrin-host: could not listen on 127.0.0.1:" << opts.port << std::endl;
        return 1;
    }
    std::cout << "listening http://127.0.0.1:" << port << "/ token " << token << std::endl;

    // Every SIGTERM or SIGINT ends the server and, after a restart under test, the new host too.
    static std::atomic<bool> terminating{false};
    static std::atomic<int> successor{0};
    std::thread signal_thread([&server, sigs] {
        for (;;) {
            int sig = 0;
            if (sigwait(&sigs, &sig) != 0) continue;
            terminating = true;
            server.stop();
            if (int child = successor; child > 0) kill(child, SIGTERM);
        }
    });
    signal_thread.detach();

    server.run();
    loop.reset();
    dispatcher.reset();
    std::cout.flush();
    // A host restarted under test lives as long as this process does, which waits for it.
    if (auto l = shell.successor_launch(); l && !terminating) {
        guard.release();  // the successor takes it over
        int pid = 0;
        std::string err = spawn_attached(l->exe, l->argv0, l->args, l->cwd, l->env, pid);
        if (!err.empty()) {
            std::cerr << "Could not restart: " << err << std::endl;
            return 1;
        }
        successor = pid;
        if (terminating) kill(pid, SIGTERM);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    return shell.exit_code();
}

}  // namespace tovrin::host

int main(int argc, char** argv) { return tovrin::host::main(argc, argv); }
