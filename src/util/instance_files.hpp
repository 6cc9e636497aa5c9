#pragma once
// The single-instance guard's files in a data folder: the lock ("instance.lock"), whose first line
// names the socket its holder listens on, and that socket ("instance.sock", or the same name in a
// private folder "tovrin-XXXXXX" when the data folder cannot hold one). They belong to the running
// instance: nothing else may replace them.
#include <filesystem>

namespace tovrin {

inline constexpr const char* kInstanceLockName = "instance.lock";
inline constexpr const char* kInstanceSocketName = "instance.sock";
inline constexpr const char* kPrivateSocketFolderPrefix = "tovrin-";

// The socket path recorded in the lock file, or empty (no file, unreadable, nothing written in
// full yet).
std::filesystem::path recorded_instance_socket(const std::filesystem::path& lock_file);

// Whether `folder` is named like a private socket folder of the guard.
bool is_private_socket_folder(const std::filesystem::path& folder);

}  // namespace tovrin
