/*
 * Runs the host program as a child process and sends it commands over HTTP. The constructor starts
 * the child with its standard output on a pipe, reads the first line and passes it to attach,
 * which takes the port and token from it and creates the client. Tests should check started()
 * before making calls, because there is no client until a valid line has been read. The child is
 * ended by stop or, failing that, by the destructor.
 */
#pragma once
// Starts build/tovrin-host on 127.0.0.1 with a temporary home and talks to it.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <httplib.h>

#include "support/temp_home.hpp"

namespace tovrin::test {

class HostProcess {
public:
    // `home` is used as HOME with XDG_CONFIG_HOME and XDG_DATA_HOME below it; `args` follow
    // "--port 0".
    explicit HostProcess(const std::filesystem::path& home, std::vector<std::pair<std::string, std::string>> env = {},
                         std::vector<std::string> args = {}) {
        // Port 0 lets the system pick a free port, so several hosts can run side by side; the real
        // port is learned from the printed line.
        std::vector<std::string> argv_strings{std::string(TOVRIN_BINARY_DIR) + "/tovrin-host", "--port", "0"};
        argv_strings.insert(argv_strings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        // execv needs a list of plain pointers with a null at the end. They point into
        // argv_strings, which must not change from here on.
        for (auto& a : argv_strings) argv.push_back(a.data());
        argv.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0) throw std::runtime_error("pipe");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            close(out[0]);
            close(out[1]);
            setenv("HOME", home.c_str(), 1);
            setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
            setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
            setenv("TOVRIN_SELFTEST_OUT", "", 0);  // no automatic backup thread in tests unless asked
            unsetenv("TOVRIN_HOST_TOKEN");
            // The caller's variables are set last so that they win over the values above.
            for (auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
            execv(argv[0], argv.data());
            // Reached only if execv fails. _exit ends the child without running the exit handlers
            // it copied from the test process.
            _exit(127);
        }
        // The parent must close its writing end, or reading would never meet the end of the output
        // once the host is gone.
        close(out[1]);
        out_ = fdopen(out[0], "r");
        // Waits until the host prints a line or closes its output. In the second case the line is
        // empty, attach does nothing and started() stays false.
        first_line_ = next_line();
        attach(first_line_);
    }

    // The next line the host (or a host it restarted, which shares its output) prints; "" at the end.
    std::string next_line() {
        char line[512] = {0};
        if (fgets(line, sizeof line, out_) == nullptr) return "";
        return line;
    }

    // Talks from now on to the host that printed this "listening http://127.0.0.1:PORT/ token TOKEN" line.
    void attach(const std::string& listening) {
        auto p = listening.find("127.0.0.1:");
        if (listening.rfind("listening ", 0) != 0 || p == std::string::npos) return;
        auto slash = listening.find('/', p + 10);
        port_ = std::stoi(listening.substr(p + 10, slash - p - 10));
        auto t = listening.find(" token ");
        token_ = listening.substr(t + 7);
        while (!token_.empty() && (token_.back() == '\n' || token_.back() == '\r')) token_.pop_back();
        // This replaces any earlier client, so a reference taken from client() before must not be
        // used afterwards. The process id is not changed: pid and stop still mean the child
        // started by the constructor.
        client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
        client_->set_read_timeout(120, 0);
    }

    pid_t pid() const { return pid_; }

    ~HostProcess() {
        // After stop the child has been waited for and its id may belong to another process, so it
        // must not be signalled again.
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ != nullptr) fclose(out_);
    }

    bool started() const { return port_ > 0; }
    const std::string& first_line() const { return first_line_; }
    const std::string& token() const { return token_; }
    int port() const { return port_; }
    httplib::Client& client() { return *client_; }

    // Takes the token as an argument so that a test can send a different one; the shorter form
    // below uses the host's own.
    httplib::Result call(const std::string& name, const std::string& json, const std::string& token) {
        httplib::Headers h{{"x-tovrin-token", token}};
        return client_->Post(("/ipc/" + name).c_str(), h, json, "application/json");
    }
    httplib::Result call(const std::string& name, const std::string& json = "{}") { return call(name, json, token_); }
    httplib::Result call_raw(const std::string& name, const std::string& body, httplib::Headers headers) {
        headers.emplace("x-tovrin-token", token_);
        return client_->Post(("/ipc/" + name).c_str(), headers, body, "application/octet-stream");
    }

    // Sends a signal and waits; answers the exit status (or -1).
    int stop(int sig = SIGTERM) {
        kill(pid_, sig);
        int status = 0;
        waitpid(pid_, &status, 0);
        exited_ = true;
        // A child that was ended by a signal has no exit status, which gives -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    FILE* out_ = nullptr;
    bool exited_ = false;
    std::string first_line_, token_;
    int port_ = 0;
    std::unique_ptr<httplib::Client> client_;
};

}  // namespace tovrin::test
