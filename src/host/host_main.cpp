// build/tovrin-host: the core without a window, over loopback HTTP, for browser tests and
// scripted checks. It runs the same start-up sequence on the same folders.
#include <signal.h>

#include <cstdlib>
#include <future>
#include <iostream>
#include <memory>
#include <string>

#include <httplib.h>
#include <openssl/rand.h>

#include "app/command_layer.hpp"
#include "app/embedded_assets.hpp"
#include "app/shell_plugins.hpp"
#include "app/startup.hpp"
#include "host/loop_thread.hpp"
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
    explicit HostShell(httplib::Server& svr) : svr_(svr) {}
    void exit_app(int code) override {
        exit_code_ = code;
        std::thread([this] { svr_.stop(); }).detach();
    }
    Opener& opener() override { return opener_; }
    int exit_code() const { return exit_code_; }

private:
    httplib::Server& svr_;
    LoggingOpener opener_;
    std::atomic<int> exit_code_{0};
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
};

Options parse_options(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--port" && i + 1 < argc) {
            o.port = std::atoi(argv[++i]);
        } else if (a.rfind("--port=", 0) == 0) {
            o.port = std::atoi(a.c_str() + 7);
        } else {
            std::cerr << "tovrin-host: unknown argument " << a << "\nusage: tovrin-host [--port N]" << std::endl;
            std::exit(2);
        }
    }
    return o;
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

    PrintingReporter reporter;
    std::shared_ptr<AppState> state = setup_app(&reporter);
    if (!state) return 1;

    httplib::Server svr;
    HostShell shell(svr);
    auto dispatcher = std::make_unique<Dispatcher>(&shell);
    dispatcher->set_state(state);
    auto loop = std::make_unique<LoopThread>();

    DialogAnswerQueue dialogs;
    const char* fixed = std::getenv("TOVRIN_HOST_TOKEN");
    const std::string token = fixed != nullptr && *fixed != '\0' ? std::string(fixed) : random_token();

    svr.Post(R"(/ipc/(.+))", [&](const httplib::Request& req, httplib::Response& res) {
        if (req.get_header_value("x-tovrin-token") != token) {
            res.status = 403;
            res.set_content("Forbidden", "text/plain; charset=utf-8");
            return;
        }
        std::string name = percent_decode(req.matches[1].str());
        // The shell's own commands: dialogs answered from the tests' queue, the opener logged.
        if (is_plugin_command(name)) {
            try {
                Json args = req.body.empty() ? Json::object() : parse_json_strict(req.body);
                res.set_content(to_json_text(answer_plugin_headless(name, args, dialogs, shell.opener())),
                                "application/json");
            } catch (const std::exception& e) {
                res.status = 400;
                res.set_content(e.what(), "text/plain; charset=utf-8");
            }
            return;
        }
        CommandRequest call;
        std::string content_type = req.get_header_value("Content-Type");
        try {
            if (content_type.rfind("application/octet-stream", 0) == 0) {
                call.name = name;
                call.payload = Bytes(req.body.begin(), req.body.end());
            } else {
                call = json_request(name, req.body);
            }
        } catch (const AppError& e) {
            res.status = 400;
            res.set_content(fmt::format("invalid args for command `{}`: {}", name, e.what()), "text/plain; charset=utf-8");
            return;
        }
        for (const auto& [k, v] : req.headers) {
            std::string lower = to_lower_ascii(k);
            if (lower.rfind("x-", 0) == 0 && lower != "x-tovrin-token") call.headers[lower] = v;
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
            case CommandReply::Kind::Json:
                res.status = 200;
                res.set_content(reply.text, "application/json");
                break;
            case CommandReply::Kind::Bytes:
                res.status = 200;
                res.set_content(std::string(reply.bytes.begin(), reply.bytes.end()), "application/octet-stream");
                break;
            case CommandReply::Kind::Error:
                res.status = 400;
                res.set_content(reply.text, "text/plain; charset=utf-8");
                break;
        }
    });

    // Tests queue the answers of the dialog commands here: {"answers": [...]} appends them in
    // order, {"clear": true} empties the queue first. Host only; needs the token.
    svr.Post("/test/dialog", [&](const httplib::Request& req, httplib::Response& res) {
        if (req.get_header_value("x-tovrin-token") != token) {
            res.status = 403;
            res.set_content("Forbidden", "text/plain; charset=utf-8");
            return;
        }
        try {
            Json body = parse_json_strict(req.body);
            if (!body.is_object()) throw AppError("expected an object with \"answers\"");
            if (auto c = body.find("clear"); c != body.end() && c->is_boolean() && c->get<bool>()) dialogs.clear();
            if (auto a = body.find("answers"); a != body.end()) {
                if (!a->is_array()) throw AppError("\"answers\" must be a list");
                for (const auto& answer : *a) dialogs.push(answer);
            }
            res.set_content("null", "application/json");
        } catch (const std::exception& e) {
            res.status = 400;
            res.set_content(e.what(), "text/plain; charset=utf-8");
        }
    });

    // The front end's files, as the window serves them. TOVRIN_HOST_UI_DIR names a front-end build
    // folder to serve instead, so a changed front end can be tried without relinking the host.
    const char* ui_dir = std::getenv("TOVRIN_HOST_UI_DIR");
    if (ui_dir != nullptr && *ui_dir != '\0') {
        svr.set_mount_point("/", ui_dir);
        for (const char* ext : {"js", "mjs", "css", "html", "json", "ttf", "woff", "woff2", "png", "svg", "txt", "map", "wasm"}) {
            std::string type(mime_type_for_path(std::string("x.") + ext));
            svr.set_file_extension_and_mimetype_mapping(ext, type);
        }
    }
    svr.Get(R"(/.*)", [](const httplib::Request& req, httplib::Response& res) {
        const EmbeddedFile* file = find_embedded_file(req.path);
        if (file == nullptr) {
            res.status = 404;
            res.set_content("Not found", "text/plain; charset=utf-8");
            return;
        }
        try {
            std::string type(mime_type_for_path(file->path));
            if (type == "text/html" || type == "text/css" || type == "text/javascript") type += "; charset=utf-8";
            res.set_content(embedded_file_bytes(*file), type);
        } catch (const std::exception& e) {
            res.status = 500;
            res.set_content(e.what(), "text/plain; charset=utf-8");
        }
    });

    svr.set_payload_max_length(80ull * 1024 * 1024);
    int port = opts.port;
    if (port == 0) {
        port = svr.bind_to_any_port("127.0.0.1");
    } else if (!svr.bind_to_port("127.0.0.1", port)) {
        port = -1;
    }
    if (port < 0) {
        std::cerr << "tovrin-host: could not listen on 127.0.0.1:" << opts.port << std::endl;
        return 1;
    }
    std::cout << "listening http://127.0.0.1:" << port << "/ token " << token << std::endl;

    std::thread signal_thread([&] {
        int sig = 0;
        sigwait(&sigs, &sig);
        svr.stop();
    });
    signal_thread.detach();

    svr.listen_after_bind();
    loop.reset();
    dispatcher.reset();
    std::cout.flush();
    return shell.exit_code();
}

}  // namespace tovrin::host

int main(int argc, char** argv) { return tovrin::host::main(argc, argv); }
