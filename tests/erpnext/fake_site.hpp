/*
 * Starts a Python child process with pipes as its stdin and stdout, reads two ports from the first
 * line it prints, and stops it on request or on destruction. The client under test reaches the
 * site port through base_url(), while the helpers at the end go through control(), which talks
 * JSON to the second port. The constructor returns only once both ports are known, so a test can
 * send requests straight away.
 */
#pragma once
// Runs tests/erpnext/fake_erpnext.py (a stand-in ERPNext site on 127.0.0.1) for one test and
// talks to its control server.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <curl/curl.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "util/strict_json.hpp"

extern char** environ;

namespace tovrin::test {

class FakeErpnextSite {
public:
    // With a certificate and key, the site speaks TLS.
    explicit FakeErpnextSite(const std::filesystem::path& cert = {}, const std::filesystem::path& key = {}) {
        int in_pipe[2], out_pipe[2];
        if (pipe(in_pipe) != 0 || pipe(out_pipe) != 0) throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in_pipe[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out_pipe[1], 1);
        // The child must not keep the parent's ends: with its own copy of the stdin write end it
        // would never see end of file when stop() closes the parent's.
        posix_spawn_file_actions_addclose(&fa, in_pipe[1]);
        posix_spawn_file_actions_addclose(&fa, out_pipe[0]);
        std::string script = std::string(TOVRIN_SOURCE_DIR) + "/tests/erpnext/fake_erpnext.py";
        std::vector<std::string> args = {"python3", script};
        if (!cert.empty()) {
            args.insert(args.end(), {"--cert", cert.string(), "--key", key.string()});
        }
        std::vector<char*> argv;
        // argv points into the strings of args, so args must not change until the spawn has
        // returned.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawnp(&pid_, "python3", &fa, nullptr, argv.data(), environ) != 0) {
            throw std::runtime_error("could not start python3");
        }
        posix_spawn_file_actions_destroy(&fa);
        close(in_pipe[0]);
        close(out_pipe[1]);
        stdin_fd_ = in_pipe[1];
        FILE* out = fdopen(out_pipe[0], "r");
        char line[256] = {};
        if (out == nullptr || fgets(line, sizeof line, out) == nullptr ||
            sscanf(line, "PORT %d CONTROL %d", &port_, &control_port_) != 2) {
            if (out) fclose(out);
            throw std::runtime_error("the fake ERPNext site did not start");
        }
        fclose(out);
        tls_ = !cert.empty();
    }
    ~FakeErpnextSite() { stop(); }
    FakeErpnextSite(const FakeErpnextSite&) = delete;

    // A second call, such as the destructor's after an explicit stop, returns at once because pid_
    // is then -1. waitpid reaps the child, so no zombie remains.
    void stop() {
        if (pid_ <= 0) return;
        close(stdin_fd_);
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

    int port() const { return port_; }
    std::string base_url() const {
        return std::string(tls_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_);
    }

    Json control(const std::string& method, const std::string& path, const Json& body = Json::object()) {
        CURL* c = curl_easy_init();
        // The control port speaks plain HTTP even when the site itself uses TLS.
        std::string url = "http://127.0.0.1:" + std::to_string(control_port_) + path;
        std::string payload = body.dump();
        std::string answer;
        curl_easy_setopt(c, CURLOPT_URL, url.c_str());
        // An empty proxy string makes libcurl ignore proxy variables in the environment, which
        // could otherwise divert these loopback calls.
        curl_easy_setopt(c, CURLOPT_PROXY, "");
        if (method == "POST") {
            // libcurl keeps only this pointer, so payload has to outlive the transfer.
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, payload.c_str());
        }
        curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* u) {
            static_cast<std::string*>(u)->append(d, s * n);
            return s * n;
        });
        curl_easy_setopt(c, CURLOPT_WRITEDATA, &answer);
        CURLcode rc = curl_easy_perform(c);
        curl_easy_cleanup(c);
        if (rc != CURLE_OK) throw std::runtime_error("control request failed");
        return Json::parse(answer);
    }

    void settings(const Json& s) { control("POST", "/settings", s); }
    void rule(const Json& r) { control("POST", "/rules", Json{{"rules", Json::array({r})}}); }
    void docs(const std::string& doctype, const Json& docs) {
        control("POST", "/docs", Json{{"doctype", doctype}, {"docs", docs}});
    }
    Json log() { return control("GET", "/log"); }
    void clear_log() { control("POST", "/clear_log"); }
    // doctype goes into the query as it stands, so callers percent-encode it, as in
    // Sales%20Invoice; docs() takes it plain.
    Json stored_docs(const std::string& doctype) { return control("GET", "/docs?doctype=" + doctype); }

private:
    pid_t pid_ = -1;
    int stdin_fd_ = -1;
    int port_ = 0;
    int control_port_ = 0;
    bool tls_ = false;
};

}  // namespace tovrin::test
