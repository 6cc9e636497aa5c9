/*
 * Reads the socket path from the instance lock file and recognises private socket folders by name.
 */
#include "util/instance_files.hpp"

#include <fcntl.h>
#include <sys/un.h>
#include <unistd.h>

#include <string>

namespace tovrin {

namespace fs = std::filesystem;

fs::path recorded_instance_socket(const fs::path& lock_file) {
    // O_NONBLOCK keeps the open from waiting if the path is a FIFO.
    const int fd = ::open(lock_file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {};
    char buf[sizeof(sockaddr_un::sun_path) + 1];
    const ssize_t n = ::pread(fd, buf, sizeof buf, 0);
    ::close(fd);
    if (n <= 0) return {};
    std::string text(buf, static_cast<std::size_t>(n));
    const auto nl = text.find('\n');
    // Without a newline the first line may be half written, so it counts as nothing.
    if (nl == std::string::npos || nl == 0) return {};
    text.resize(nl);
    if (text.find('\0') != std::string::npos || text.front() != '/') return {};
    return fs::path(text);
}

bool is_private_socket_folder(const fs::path& folder) {
    const std::string name = folder.filename().string();
    const std::string prefix = kPrivateSocketFolderPrefix;
    // "tovrin-" plus six characters: 13 in all.
    return name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace tovrin
