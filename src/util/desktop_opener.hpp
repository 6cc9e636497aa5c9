#pragma once
// Opening files, folders and addresses on a Linux desktop without a GUI toolkit: "xdg-open"
// opens with the default application, the file manager's FileManager1.ShowItems call on the
// session bus (through "gdbus") shows an item selected, falling back to opening its folder.
// Programs are started with an argument vector, never through a shell, and a waiter thread
// reaps each one.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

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

// Starts programs and reaps them.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    // Starts argv[0] (looked up in PATH) with the arguments; answers the start error, or none.
    // When the program has been started, `on_exit` later runs on a waiter thread with its exit
    // code (-1 when it did not end normally or could not be waited for).
    virtual std::error_code launch(const std::vector<std::string>& argv, std::function<void(int)> on_exit) = 0;
};

// posix_spawnp with standard input from /dev/null and no other inherited descriptors, then a
// detached thread that waits for the child.
class PosixProcessLauncher : public ProcessLauncher {
public:
    std::error_code launch(const std::vector<std::string>& argv, std::function<void(int)> on_exit) override;
};

// The launcher for programs the core starts on its own (the file-manager fallback).
std::shared_ptr<ProcessLauncher> default_process_launcher();
void set_process_launcher_for_tests(std::shared_ptr<ProcessLauncher> launcher);  // null: the real one again

// "file://" and the path with every byte but A-Z a-z 0-9 - . _ ~ / percent-encoded.
std::string file_uri(const std::filesystem::path& absolute_path);

// Whether a session bus can be reached without starting one.
bool session_bus_available();

class DesktopOpener : public Opener {
public:
    explicit DesktopOpener(std::shared_ptr<ProcessLauncher> launcher = std::make_shared<PosixProcessLauncher>(),
                           std::function<bool()> has_session_bus = session_bus_available);

    // "Could not start the file manager: {}" when nothing could be started.
    void open_path(const std::filesystem::path& path) override;
    void reveal_path(const std::filesystem::path& path) override;
    // Only text of the form scheme ":" rest is handed over ("Could not open {}: not a valid address").
    void open_url(const std::string& url) override;

private:
    void open_folder_of(const std::filesystem::path& path);
    std::shared_ptr<ProcessLauncher> launcher_;
    std::function<bool()> has_session_bus_;
};

// Opens a path with "xdg-open" through a launcher; throws "Could not start the file manager: {}".
void open_with_file_manager(ProcessLauncher& launcher, const std::filesystem::path& path);

}  // namespace tovrin
