/*
 * Builds the line a later start sends and, on the receiving end, collects it from the socket piece
 * by piece until a line feed completes it. The same check that defines a well-formed line decides
 * whether a completed one is Received or Closed. The text gathered so far lives in the connection
 * between reads, so message() is meaningful only after Received.
 */
#include "app/hand_over_connection.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "util/strict_json.hpp"
#include "util/text.hpp"

namespace tovrin {

namespace {

// The sender reads up to the line feed and compares what precedes it with "ok".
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
        // An empty argument list passes.
        for (const auto& a : *args) {
            if (!a.is_string()) return false;
        }
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

std::string hand_over_message(const std::vector<std::string>& args, const std::string& cwd) {
    Json message{{"args", Json::array()}, {"cwd", cwd}};
    std::size_t size = to_json_text(message).size();
    if (size > kMaxHandOverLine) {
        message["cwd"] = "";
        size = to_json_text(message).size();
    }
    for (const auto& arg : args) {
        // Counts the serialized form, escapes included: "ab" takes 4 bytes with its quotes, 5 with
        // the comma when another argument precedes it.
        const std::size_t more = to_json_text(Json(arg)).size() + (message["args"].empty() ? 0 : 1);
        // Stopping here, not skipping, keeps the arguments sent an unbroken prefix.
        if (size + more > kMaxHandOverLine) break;
        message["args"].push_back(arg);
        size += more;
    }
    return to_json_text(message);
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
        // Zero means the sender closed its end before finishing the line.
        if (n <= 0) return State::Closed;
        received_.append(buf, static_cast<std::size_t>(n));
        const auto nl = received_.find('\n');
        if (nl != std::string::npos) {
            // Bytes after the first line feed are discarded.
            received_.resize(nl);
            return is_hand_over_message(received_) ? State::Received : State::Closed;
        }
        if (received_.size() > kMaxHandOverLine) return State::Closed;
    }
}

void HandOverConnection::answer() {
    // Three bytes into an empty socket buffer: never has to wait.
    ::send(fd_, kAck, sizeof kAck - 1, MSG_NOSIGNAL | MSG_DONTWAIT);
}

}  // namespace tovrin
