#include "app/hand_over_connection.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "util/strict_json.hpp"
#include "util/text.hpp"

namespace tovrin {

namespace {

constexpr std::size_t kMaxMessage = 65536;
constexpr char kAck[] = "ok\n";

}  // namespace

bool is_hand_over_message(std::string_view line) {
    if (line.empty() || !is_valid_utf8(line)) return false;
    try {
        const Json m = parse_json_strict(std::string(line));
        if (!m.is_object()) return false;
        const auto args = m.find("args");
        const auto cwd = m.find("cwd");
        if (args == m.end() || !args->is_array() || cwd == m.end() || !cwd->is_string()) return false;
        for (const auto& a : *args) {
            if (!a.is_string()) return false;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

HandOverConnection::HandOverConnection(int fd, std::chrono::steady_clock::time_point deadline)
    : fd_(fd), deadline_(deadline) {}

HandOverConnection::~HandOverConnection() {
    if (fd_ >= 0) ::close(fd_);
}

HandOverConnection::State HandOverConnection::read() {
    char buf[4096];
    for (;;) {
        const ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return State::Waiting;
        if (n <= 0) return State::Closed;
        received_.append(buf, static_cast<std::size_t>(n));
        const auto nl = received_.find('\n');
        if (nl != std::string::npos) {
            received_.resize(nl);
            return is_hand_over_message(received_) ? State::Received : State::Closed;
        }
        if (received_.size() > kMaxMessage) return State::Closed;
    }
}

void HandOverConnection::answer() {
    // Three bytes into an empty socket buffer: never has to wait.
    ::send(fd_, kAck, sizeof kAck - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
}

}  // namespace tovrin
