#pragma once
// Starting a program that outlives this process: no waiting, no inherited descriptors beyond
// standard input, output and error, and its own session.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace tovrin {

// The running executable (/proc/self/exe); throws AppError with the system's text.
std::filesystem::path current_executable();
// This process's command line after the program name (/proc/self/cmdline).
std::vector<std::string> current_arguments();

// Starts `exe` with argv[0] = `argv0` and `args`, in `cwd`, with this process's environment
// where each of `env` is set (replacing an inherited value). Answers "" once the program has
// been executed, else the system's error text (nothing was started then).
std::string spawn_detached(const std::filesystem::path& exe, const std::string& argv0,
                           const std::vector<std::string>& args, const std::filesystem::path& cwd,
                           const std::vector<std::pair<std::string, std::string>>& env);

// Starts `exe` like spawn_detached, but as a child of this process, in its process group, that
// receives SIGTERM when the calling thread ends (the test host's restarts, from its main thread). Answers "" and sets `pid`
// once the program has been executed, else the system's error text.
std::string spawn_attached(const std::filesystem::path& exe, const std::string& argv0,
                           const std::vector<std::string>& args, const std::filesystem::path& cwd,
                           const std::vector<std::pair<std::string, std::string>>& env, int& pid);

}  // namespace tovrin
