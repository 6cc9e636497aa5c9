#pragma once
// The test host's HTTP/1.1 server on 127.0.0.1. One thread waits on every connection at once,
// so idle connections cost no worker; a request goes to a worker only once it has arrived whole.
// Header values reach the handler exactly as sent (empty ones included, nothing decoded).
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace tovrin::host {

struct HttpRequest {
    std::string method;
    std::string path;   // the target before "?", not decoded
    std::string query;  // after "?", not decoded
    std::vector<std::pair<std::string, std::string>> headers;  // names in lower case, values as sent
    std::string body;

    // The first header of that (lower-case) name, or nothing.
    std::optional<std::string> header(std::string_view name) const;
};

struct HttpResponse {
    int status = 200;
    std::string content_type = "text/plain; charset=utf-8";
    std::string body;
};

struct HttpLimits {
    std::size_t max_head_bytes = 64 * 1024;
    std::size_t max_body_bytes = 80ull * 1024 * 1024;
    // A request cut off: the connection is closed when the rest does not come within this long.
    std::chrono::milliseconds read_timeout{10'000};
    // A connection waiting for its (next) request is closed after this long without a word. Answers
    // tell clients half of it ("Keep-Alive: timeout=30"), so that a client that honours the hint
    // lets go first, and one that does not (a browser keeps an unused connection 10 s, a used one
    // for minutes, and checks it before reuse) meets the close rarely, and never at 10 s.
    std::chrono::milliseconds idle_timeout{60'000};
    unsigned workers = 16;
    std::size_t max_connections = 1000;
};

class HttpServer {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    explicit HttpServer(Handler handler, HttpLimits limits = {});
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Listens on 127.0.0.1:port (0: any free port); answers the port, or -1.
    int listen_loopback(int port);
    // Serves until stop(); the workers finish the requests they hold before it returns.
    void run();
    // Ends run(); callable from any thread.
    void stop();

private:
    struct Connection;
    void accept_all();
    bool read_from(Connection& c);  // false: the peer is gone
    enum class Taken { NeedMore, Dispatched, Closed };
    Taken take_request(const std::shared_ptr<Connection>& c);
    void worker();
    void serve(const std::shared_ptr<Connection>& c, HttpRequest req, bool keep_alive);
    // How long the connection may stay silent now: a request begun or a request awaited.
    std::chrono::milliseconds silence_allowed(const Connection& c) const;
    void wake();

    Handler handler_;
    HttpLimits limits_;
    int listen_fd_ = -1;
    int wake_fd_[2] = {-1, -1};

    std::mutex m_;
    std::condition_variable cv_;
    bool stopping_ = false;
    struct Job {
        std::shared_ptr<Connection> connection;
        HttpRequest request;
        bool keep_alive = true;
    };
    std::deque<Job> jobs_;
    std::vector<std::shared_ptr<Connection>> returned_;  // served, back to the waiting set
    std::vector<std::shared_ptr<Connection>> idle_;      // owned by the run() thread
    std::vector<std::thread> workers_;
};

// "HTTP/1.1 200 OK" etc.
std::string_view http_reason(int status);

}  // namespace tovrin::host
