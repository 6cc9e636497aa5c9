/*
 * Serves HTTP on the loopback interface with one polling thread and a pool of workers. The thread
 * in run() gathers bytes in each Connection until take_request can cut a whole request from them
 * and queue it in jobs_. A worker then calls the handler, writes the answer and hands a kept-alive
 * connection back through returned_, waking the poll with a byte in a pipe. A connection is worked
 * on by one thread at a time, so its fields need no lock; m_ guards jobs_, returned_ and
 * stopping_. listen_loopback must succeed before run() is called.
 */
#include "host/http_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>

#include <fmt/format.h>

#include "util/text.hpp"

namespace tovrin::host {

using Clock = std::chrono::steady_clock;

// Owns the socket: the descriptor is closed when the last shared_ptr lets go, so dropping a
// connection from a list is how the server hangs up.
struct HttpServer::Connection {
    explicit Connection(int f) : fd(f), last_activity(Clock::now()) {}
    ~Connection() { ::close(fd); }
    int fd;
    // Bytes received but not yet taken. take_request erases whole requests, so this starts at the
    // first byte of a request.
    std::string in;
    Clock::time_point last_activity;
    // Belongs to the request now being received; it is reset once that one is taken, so the next
    // request can get its own 100 answer.
    bool continue_sent = false;
    // The client has shut down its sending side: what it sent is still answered, and the
    // connection closes once nothing of it is left.
    bool peer_done = false;
};

namespace {

// Writes everything, waiting while the peer's window is full; false when the peer is gone or
// stops reading for the time-out. `flags` adds to MSG_NOSIGNAL (MSG_MORE: more follows at once).
bool send_all(int fd, std::string_view data, std::chrono::milliseconds timeout, int flags = 0) {
    // send may accept only part of the data, and the view shrinks by that much. The time-out
    // applies to each wait, not to the whole, so a slow but steady reader may take longer in
    // total.
    while (!data.empty()) {
        ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL | flags);
        if (n > 0) {
            data.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return false;
            continue;
        }
        return false;
    }
    return true;
}

// The idle time that answers announce: half of the server's own, in whole seconds; nothing when
// that is below a second.
std::optional<long long> announced_idle_seconds(std::chrono::milliseconds idle_timeout) {
    // 60,000 ms gives 30 and 5,000 ms gives 2, while 1,500 ms is cut to 0 and so announces
    // nothing.
    const long long seconds = std::chrono::duration_cast<std::chrono::seconds>(idle_timeout / 2).count();
    if (seconds < 1) return std::nullopt;
    return seconds;
}

// The status line and headers; a kept-alive answer announces the idle time the client may count on.
std::string response_head(const HttpResponse& r, bool keep_alive, std::chrono::milliseconds idle_timeout) {
    std::string out = fmt::format("HTTP/1.1 {} {}\r\nContent-Type: {}\r\nContent-Length: {}\r\nConnection: {}\r\n",
                                  r.status, http_reason(r.status), r.content_type, r.body.size(),
                                  keep_alive ? "keep-alive" : "close");
    if (keep_alive) {
        if (auto seconds = announced_idle_seconds(idle_timeout)) {
            fmt::format_to(std::back_inserter(out), "Keep-Alive: timeout={}\r\n", *seconds);
        }
    }
    out += "\r\n";
    return out;
}

// The head, then the body as it is: an answer of megabytes is not copied in behind its head.
bool send_response(int fd, const HttpResponse& r, bool keep_alive, std::chrono::milliseconds idle_timeout,
                   std::chrono::milliseconds timeout) {
    // MSG_MORE lets the kernel join the head with the body that follows. With an empty body
    // nothing follows, so the flag is left out and the head is not held back.
    return send_all(fd, response_head(r, keep_alive, idle_timeout), timeout, r.body.empty() ? 0 : MSG_MORE) &&
           send_all(fd, r.body, timeout);
}

std::string_view trim_ows(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// Control characters, spaces and bytes beyond ASCII fail the range check whether char is signed or
// not.
bool is_token_char(char c) {
    return c > 32 && c < 127 && std::string_view("()<>@,;:\\\"/[]?={}").find(c) == std::string_view::npos;
}

// The version stays beside the request because only the keep-alive choice in take_request needs
// it; the handler does not get it.
struct Head {
    HttpRequest req;
    std::string version;
};

// Parses the request line and the header lines (without the blank line); nothing when malformed.
std::optional<Head> parse_head(std::string_view text) {
    Head h;
    std::size_t eol = text.find("\r\n");
    std::string_view line = text.substr(0, eol);
    // For "GET /a?b=1 HTTP/1.1" the spaces are at 3 and 10, so the target is "/a?b=1", split into
    // path "/a" and query "b=1". A further space ends up in the version, which then fails the
    // "HTTP/1." check.
    std::size_t sp1 = line.find(' ');
    std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
    if (sp1 == std::string_view::npos || sp2 == std::string_view::npos || sp1 == 0) return std::nullopt;
    h.req.method = std::string(line.substr(0, sp1));
    std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
    h.version = std::string(line.substr(sp2 + 1));
    if (target.empty() || target.front() != '/' || !h.version.starts_with("HTTP/1.")) return std::nullopt;
    std::size_t q = target.find('?');
    h.req.path = std::string(target.substr(0, q));
    if (q != std::string_view::npos) h.req.query = std::string(target.substr(q + 1));
    while (eol != std::string_view::npos) {
        std::size_t start = eol + 2;
        eol = text.find("\r\n", start);
        line = text.substr(start, eol == std::string_view::npos ? std::string_view::npos : eol - start);
        if (line.empty()) continue;
        // The first colon splits the line, so "host: a:80" keeps "a:80" as its value. A space
        // before the colon makes the name invalid.
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) return std::nullopt;
        std::string_view name = line.substr(0, colon);
        if (!std::all_of(name.begin(), name.end(), is_token_char)) return std::nullopt;  // also folded lines
        h.req.headers.emplace_back(to_lower_ascii(name), std::string(trim_ows(line.substr(colon + 1))));
    }
    return h;
}

bool has_token(std::string_view list, std::string_view token) {
    return to_lower_ascii(list).find(token) != std::string::npos;
}

}  // namespace

// A header sent empty gives an empty string and an absent one gives nothing, so callers can tell
// the two apart.
std::optional<std::string> HttpRequest::header(std::string_view name) const {
    for (const auto& [k, v] : headers) {
        if (k == name) return v;
    }
    return std::nullopt;
}

std::string_view http_reason(int status) {
    switch (status) {
        case 100: return "Continue";
        case 200: return "OK";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 413: return "Payload Too Large";
        case 431: return "Request Header Fields Too Large";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        default: return "Status";
    }
}

HttpServer::HttpServer(Handler handler, HttpLimits limits) : handler_(std::move(handler)), limits_(limits) {
    // Both ends must be non-blocking: run() drains the pipe until a read fails, and wake() must
    // not hang on a full pipe. A failure here shows up later as -1 from listen_loopback.
    if (::pipe2(wake_fd_, O_CLOEXEC | O_NONBLOCK) != 0) wake_fd_[0] = wake_fd_[1] = -1;
}

// Nothing is stopped or joined here, so run() must have returned first. It leaves listen_fd_ at
// -1, which keeps the socket from being closed twice.
HttpServer::~HttpServer() {
    if (listen_fd_ >= 0) ::close(listen_fd_);
    for (int fd : wake_fd_) {
        if (fd >= 0) ::close(fd);
    }
}

int HttpServer::listen_loopback(int port) {
    listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (listen_fd_ < 0 || wake_fd_[0] < 0) return -1;
    int yes = 1;
    ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return -1;
    if (::listen(listen_fd_, 512) != 0) return -1;
    // With port 0 the kernel picks the port, so the real one is read back from the socket.
    socklen_t len = sizeof addr;
    if (::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return -1;
    return ntohs(addr.sin_port);
}

void HttpServer::wake() {
    char b = 1;
    ssize_t n = ::write(wake_fd_[1], &b, 1);
    (void)n;  // a full pipe already wakes the loop
}

void HttpServer::stop() {
    {
        // Set under the lock so that a worker between testing its condition and going to sleep
        // cannot miss the notification. The flag is not reset, so a server runs once.
        std::lock_guard<std::mutex> g(m_);
        stopping_ = true;
    }
    cv_.notify_all();
    wake();
}

void HttpServer::accept_all() {
    for (;;) {
        int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) return;  // EAGAIN, or a failure the next round retries
        int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        // Only connections in idle_ count towards the limit; those held by a worker do not.
        // Connections with a half-received request are in idle_ too and can be the one dropped.
        if (idle_.size() >= limits_.max_connections) {
            // Full: the connection that has waited longest without a word makes room.
            auto oldest = std::min_element(idle_.begin(), idle_.end(), [](const auto& a, const auto& b) {
                return a->last_activity < b->last_activity;
            });
            idle_.erase(oldest);
        }
        idle_.push_back(std::make_shared<Connection>(fd));
    }
}

bool HttpServer::read_from(Connection& c) {
    char buf[64 * 1024];
    for (;;) {
        ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
        if (n > 0) {
            c.in.append(buf, static_cast<std::size_t>(n));
            c.last_activity = Clock::now();
            // Stopping here bounds the buffer. Bytes left in the socket make the next poll report
            // it again.
            if (c.in.size() > limits_.max_head_bytes + limits_.max_body_bytes) return true;  // judged by take_request
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
        if (n == 0 && !c.in.empty()) {
            c.peer_done = true;  // a half-close after the request: answer it, then close
            return true;
        }
        return false;  // closed by the peer with nothing pending, or broken
    }
}

// Runs on the run() thread and takes at most one request from the front of the buffer. NeedMore
// leaves the buffer as it was, and the head is parsed again when more arrives. Dispatched means a
// worker now holds the connection, and Closed tells the caller to drop it.
HttpServer::Taken HttpServer::take_request(const std::shared_ptr<Connection>& c) {
    auto refuse = [&](int status, std::string text) {
        HttpResponse r{status, "text/plain; charset=utf-8", std::move(text)};
        // The wait is short because every other connection stands still while the run() thread
        // sends this.
        send_response(c->fd, r, false, limits_.idle_timeout, std::chrono::milliseconds(1000));
        return Taken::Closed;
    };
    const std::size_t end = c->in.find("\r\n\r\n");
    if (end == std::string::npos) {
        if (c->in.size() > limits_.max_head_bytes) return refuse(431, "The request head is too large");
        return Taken::NeedMore;
    }
    // The end of an oversized head can arrive in the same read as its start, so the limit is
    // checked again once the end is known.
    if (end > limits_.max_head_bytes) return refuse(431, "The request head is too large");
    std::optional<Head> head = parse_head(std::string_view(c->in).substr(0, end));
    if (!head) return refuse(400, "Malformed request");
    // Length comes from Content-Length alone; the bytes of a chunked body would otherwise be read
    // as the next request.
    if (head->req.header("transfer-encoding")) return refuse(501, "Send the body with a Content-Length");
    std::size_t length = 0;
    if (auto cl = head->req.header("content-length")) {
        // An unsigned target refuses "-1", the end pointer catches "12x", and a number too big for
        // size_t sets ec. All of these answer 400, while a valid number above the limit answers
        // 413 before its body is awaited.
        auto [p, ec] = std::from_chars(cl->data(), cl->data() + cl->size(), length);
        if (ec != std::errc() || p != cl->data() + cl->size() || cl->empty()) return refuse(400, "Malformed Content-Length");
        if (length > limits_.max_body_bytes) return refuse(413, "The request body is too large");
    }
    const std::size_t body_start = end + 4;
    // The subtraction cannot wrap, as the four bytes of the blank line are known to be there. With
    // the head ending at 100 and a length of 20, the body starts at 104 and the request is whole
    // at 124 bytes.
    if (c->in.size() - body_start < length) {
        auto expect = head->req.header("expect");
        if (expect && has_token(*expect, "100-continue") && !c->continue_sent) {
            // This point is reached again with each piece of the body, so the flag keeps the
            // interim answer to one per request.
            c->continue_sent = true;
            if (!send_all(c->fd, "HTTP/1.1 100 Continue\r\n\r\n", std::chrono::milliseconds(1000))) return Taken::Closed;
        }
        return Taken::NeedMore;
    }
    HttpRequest req = std::move(head->req);
    req.body = c->in.substr(body_start, length);
    // Whatever follows the body is the start of a pipelined request and stays for the next call.
    c->in.erase(0, body_start + length);
    c->continue_sent = false;
    const auto connection = req.header("connection");
    // HTTP/1.1 stays open unless the client says close; other versions close unless it asks for
    // keep-alive.
    bool keep_alive = head->version == "HTTP/1.1" ? !(connection && has_token(*connection, "close"))
                                                  : (connection && has_token(*connection, "keep-alive"));
    // After the client's half-close nothing more arrives: the last request it sent ends the
    // connection (earlier ones pipelined with it are answered first).
    if (c->peer_done && c->in.empty()) keep_alive = false;
    {
        std::lock_guard<std::mutex> g(m_);
        // From here the worker may already be using the connection, so its fields must not be
        // touched again on this thread.
        jobs_.push_back(Job{c, std::move(req), keep_alive});
    }
    cv_.notify_one();
    return Taken::Dispatched;
}

void HttpServer::worker() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> g(m_);
            cv_.wait(g, [&] { return stopping_ || !jobs_.empty(); });
            if (jobs_.empty()) return;  // stopping, and nothing left to answer
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        serve(job.connection, std::move(job.request), job.keep_alive);
    }
}

void HttpServer::serve(const std::shared_ptr<Connection>& c, HttpRequest req, bool keep_alive) {
    HttpResponse r;
    try {
        // Called without the lock and from several workers at once, so the handler must cope with
        // concurrent calls.
        r = handler_(req);
    } catch (const std::exception& e) {
        r = HttpResponse{500, "text/plain; charset=utf-8", e.what()};
    }
    if (!send_response(c->fd, r, keep_alive, limits_.idle_timeout, limits_.read_timeout) || !keep_alive) return;
    // Must come before the push: afterwards the connection belongs to the run() thread. The idle
    // time thus counts from the end of the answer, not from the request.
    c->last_activity = Clock::now();
    {
        std::lock_guard<std::mutex> g(m_);
        if (stopping_) return;
        returned_.push_back(c);
    }
    wake();
}

std::chrono::milliseconds HttpServer::silence_allowed(const Connection& c) const {
    return c.in.empty() ? limits_.idle_timeout : limits_.read_timeout;
}

void HttpServer::run() {
    // At least one worker is started even when the limit is 0, or queued requests would wait for
    // ever.
    for (unsigned i = 0; i < std::max(1u, limits_.workers); ++i) workers_.emplace_back([this] { worker(); });
    std::vector<pollfd> fds;
    for (;;) {
        std::vector<std::shared_ptr<Connection>> back;
        {
            std::lock_guard<std::mutex> g(m_);
            if (stopping_) break;
            back.swap(returned_);
        }
        // A served connection may already hold the next request.
        for (auto& c : back) {
            // Buffered bytes raise no new poll event, so a pipelined request has to be looked for
            // here.
            if (take_request(c) == Taken::NeedMore && !c->peer_done) idle_.push_back(std::move(c));
        }

        const auto now = Clock::now();
        // Runs before the poll list is built, so every connection left has time remaining. Each
        // piece received renews last_activity.
        std::erase_if(idle_, [&](const auto& c) { return now - c->last_activity >= silence_allowed(*c); });
        int timeout_ms = 1000;
        for (const auto& c : idle_) {
            // The cast drops fractions, so 1 is added to avoid waking just before the deadline:
            // 250.4 ms left gives 251. The nearest deadline wins, capped at 1000.
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(c->last_activity + silence_allowed(*c) - now);
            timeout_ms = std::clamp(static_cast<int>(left.count()) + 1, 0, timeout_ms);
        }

        fds.clear();
        fds.push_back({wake_fd_[0], POLLIN, 0});
        fds.push_back({listen_fd_, POLLIN, 0});
        // Entry i + 2 belongs to idle_[i], so idle_ must not change until the loop after the poll
        // has used the results.
        for (const auto& c : idle_) fds.push_back({c->fd, POLLIN, 0});
        if (::poll(fds.data(), fds.size(), timeout_ms) < 0 && errno != EINTR) break;

        if (fds[0].revents != 0) {
            char buf[256];
            while (::read(wake_fd_[0], buf, sizeof buf) > 0) {
            }
        }
        // Connections first: accepting may reorder the list the poll entries follow.
        std::vector<std::shared_ptr<Connection>> still;
        still.reserve(idle_.size());
        for (std::size_t i = 0; i < idle_.size(); ++i) {
            auto& c = idle_[i];
            if (fds[i + 2].revents == 0) {
                still.push_back(std::move(c));
                continue;
            }
            // Connections not moved to still are let go when the old list is destroyed at the end
            // of the round; a dispatched one lives on in its job.
            if (!read_from(*c)) continue;
            // A half-closed connection whose request is cut short never gets the rest.
            if (take_request(c) == Taken::NeedMore && !c->peer_done) still.push_back(std::move(c));
        }
        idle_.swap(still);
        if (fds[1].revents != 0) accept_all();
    }
    ::close(listen_fd_);
    listen_fd_ = -1;
    cv_.notify_all();
    // After stop() the workers first empty jobs_, and serve hands no more connections back, so the
    // lists can then be cleared without the lock.
    for (auto& t : workers_) t.join();
    workers_.clear();
    idle_.clear();
    returned_.clear();
}

}  // namespace tovrin::host
