#pragma once
// What command bodies may ask of the program that hosts them (the window or the test host):
// ending the event loop, the opener, and the native dialogs' hand-over.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "util/desktop_opener.hpp"

namespace tovrin {

// A program to start: argv[0] and the arguments, the folder, and the variables set on top of
// this process's environment.
struct ProcessLaunch {
    std::filesystem::path exe;
    std::string argv0;
    std::vector<std::string> args;
    std::filesystem::path cwd;
    std::vector<std::pair<std::string, std::string>> env;
};

class ShellServices {
public:
    virtual ~ShellServices() = default;
    // Ends the event loop with an exit code; the process then exits.
    virtual void exit_app(int code) = 0;
    virtual Opener& opener() = 0;
    // Starts the process that takes over after a restart; answers "" or the system's error
    // text. By default the new process outlives this one, in a session of its own.
    virtual std::string start_successor(const ProcessLaunch& launch);
};

}  // namespace tovrin
