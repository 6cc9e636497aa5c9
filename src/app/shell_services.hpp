#pragma once
// What command bodies may ask of the program that hosts them (the window or the test host):
// ending the event loop, the opener, and the native dialogs' hand-over.
#include <filesystem>
#include <string>

namespace tovrin {

class Opener {
public:
    virtual ~Opener() = default;
    // Opens a file or folder with its default application; throws AppError with a sentence.
    virtual void open_path(const std::filesystem::path& path) = 0;
    // Shows the path selected in its folder; throws AppError with a sentence.
    virtual void reveal_path(const std::filesystem::path& path) = 0;
    // Opens a web, mail or phone address with the system's handler.
    virtual void open_url(const std::string& url) = 0;
};

class ShellServices {
public:
    virtual ~ShellServices() = default;
    // Ends the event loop with an exit code; the process then exits.
    virtual void exit_app(int code) = 0;
    virtual Opener& opener() = 0;
};

}  // namespace tovrin
