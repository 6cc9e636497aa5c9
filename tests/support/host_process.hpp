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
    // `home` is used as HOME with XDG_CONFIG_HOME and XDG_DATA_HOME below it.
    explicit HostProcess(const std::filesystem::path& home, std::vector<std::pair<std::string, std::string>> env = {}) {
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
            for (auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
            std::string bin = std::string(TOVRIN_BINARY_DIR) + "/tovrin-host";
            execl(bin.c_str(), bin.c_str(), "--port", "0", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        out_ = fdopen(out[0], "r");
        char line[512] = {0};
        if (fgets(line, sizeof line, out_) == nullptr) {
            first_line_ = "";
            return;
        }
        first_line_ = line;
        // "listening http://127.0.0.1:PORT/ token TOKEN"
        auto p = first_line_.find("127.0.0.1:");
        auto slash = first_line_.find('/', p + 10);
        port_ = std::stoi(first_line_.substr(p + 10, slash - p - 10));
        auto t = first_line_.find(" token ");
        token_ = first_line_.substr(t + 7);
        while (!token_.empty() && (token_.back() == '\n' || token_.back() == '\r')) token_.pop_back();
        client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
        client_->set_read_timeout(120, 0);
    }

    ~HostProcess() {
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
