#include "app/hand_over_connection.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace tovrin {

namespace {

constexpr std::size_t kMaxMessage = 65536;
constexpr char kAck[] = "ok\n";

}  // namespace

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
            // The answer is three bytes into an empty socket buffer: it never has to wait.
            ::send(fd_, kAck, sizeof kAck - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            return State::Received;
        }
        if (received_.size() > kMaxMessage) return State::Closed;
    }
}

}  // namespace tovrin
