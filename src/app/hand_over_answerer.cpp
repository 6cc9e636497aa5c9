#include "app/hand_over_answerer.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "app/hand_over_connection.hpp"

namespace tovrin {

namespace {

using Clock = std::chrono::steady_clock;

// More open connections than a start ever needs; past it the oldest is dropped, so that a flood of
// silent connections can neither exhaust the descriptors nor keep a real start out.
constexpr std::size_t kMaxOpen = 256;

}  // namespace

HandOverAnswerer::HandOverAnswerer(int listen_fd, std::function<void(const std::string&)> on_hand_over, std::chrono::milliseconds read_time)
    : listen_fd_(listen_fd),
      wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      on_hand_over_(std::move(on_hand_over)),
      read_time_(read_time),
      thread_([this] { run(); }) {}

HandOverAnswerer::~HandOverAnswerer() {
    const std::uint64_t one = 1;
    if (::write(wake_fd_, &one, sizeof one) < 0) {
        // Cannot happen for an eventfd below its maximum; the join below would then wait.
    }
    if (thread_.joinable()) thread_.join();
    ::close(wake_fd_);
}

void HandOverAnswerer::run() {
    std::deque<std::unique_ptr<HandOverConnection>> open;  // oldest first
    std::vector<pollfd> fds;
    for (;;) {
        fds.assign({{wake_fd_, POLLIN, 0}, {listen_fd_, POLLIN, 0}});
        auto next_deadline = Clock::time_point::max();
        for (const auto& c : open) {
            fds.push_back({c->fd(), POLLIN, 0});
            next_deadline = std::min(next_deadline, c->deadline());
        }
        int timeout = -1;
        if (next_deadline != Clock::time_point::max()) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(next_deadline - Clock::now()).count();
            timeout = static_cast<int>(std::clamp<std::int64_t>(left, 0, 60'000));
        }
        if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) return;
        if (fds[0].revents != 0) return;

        // What the open connections sent; those done (answered, broken, not a hand-over) go.
        for (std::size_t i = 2; i < fds.size(); ++i) {
            if (fds[i].revents == 0) continue;
            auto& c = open[i - 2];
            const auto state = c->read();
            if (state == HandOverConnection::State::Waiting) continue;
            if (state == HandOverConnection::State::Received && answering_) {
                on_hand_over_(c->message());  // taken before the sender hears so
                c->answer();
            }
            c.reset();
        }
        const auto now = Clock::now();
        std::erase_if(open, [now](const auto& c) { return c == nullptr || c->deadline() <= now; });

        if (fds[1].revents != 0) {
            for (;;) {
                const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (fd < 0) {
                    if (errno == EINTR || errno == ECONNABORTED) continue;
                    if ((errno == EMFILE || errno == ENFILE) && !open.empty()) {
                        open.pop_front();  // make room for the newest
                        continue;
                    }
                    if (errno == EMFILE || errno == ENFILE) ::poll(nullptr, 0, 100);  // not a busy loop
                    break;  // none waiting any more
                }
                ucred cred{};
                socklen_t cred_len = sizeof cred;
                if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &cred_len) != 0 || cred.uid != ::getuid()) {
                    ::close(fd);
                    continue;
                }
                if (open.size() >= kMaxOpen) open.pop_front();
                open.push_back(std::make_unique<HandOverConnection>(fd, Clock::now() + read_time_));
            }
        }
    }
}

}  // namespace tovrin
