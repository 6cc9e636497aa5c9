/*
 * Gives a test one object through which it sends commands by name and checks the replies, while
 * requests to open something on the desktop or to exit are written to vectors instead of carried
 * out. JSON arguments travel as text and a binary body travels as the payload with its headers,
 * and both ways end in the same dispatcher. The ok and err helpers turn a reply into a value to
 * compare and record a test failure when the reply is of the other kind.
 */
#pragma once
// A whole core on a temporary folder: migrated database, application state, dispatcher.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/command_layer.hpp"
#include "db/open_database.hpp"
#include "support/temp_home.hpp"

namespace tovrin::test {

class RecordingOpener : public Opener {
public:
    void open_path(const std::filesystem::path& p) override { calls.push_back("open " + p.string()); }
    void reveal_path(const std::filesystem::path& p) override { calls.push_back("reveal " + p.string()); }
    void open_url(const std::string& url) override { calls.push_back("url " + url); }
    std::vector<std::string> calls;
};

class RecordingShell : public ShellServices {
public:
    void exit_app(int code) override { exit_codes.push_back(code); }
    Opener& opener() override { return opener_; }
    RecordingOpener opener_;
    std::vector<int> exit_codes;
};

class TestApp {
public:
    TestApp() {
        // Both folders exist before the database is opened, since its file and its backups folder
        // lie under data.
        std::filesystem::create_directories(dir_ / "data");
        std::filesystem::create_directories(dir_ / "local");
        DataDirs dirs{dir_ / "data", dir_ / "local"};
        state_ = std::make_shared<AppState>(dirs, db::open_database(dirs.data_dir / "tovrin.db", dirs.data_dir / "backups"));
        dispatcher_ = std::make_unique<Dispatcher>(&shell_);
        dispatcher_->set_state(state_);
    }

    AppState& state() { return *state_; }
    const DataDirs& dirs() const { return state_->dirs; }
    Dispatcher& dispatcher() { return *dispatcher_; }
    RecordingShell& shell() { return shell_; }

    // Runs a command with a JSON argument text (parsed as the transports do).
    CommandReply call_text(const std::string& name, const std::string& args_json = "{}") {
        return dispatcher_->call(json_request(name, args_json));
    }
    CommandReply call(const std::string& name, const Json& args = Json::object()) {
        // Arguments are dumped and parsed again, so they take the same way as text from a
        // transport. Malformed text or a repeated key needs call_text, because a Json value cannot
        // carry either.
        return call_text(name, args.dump());
    }
    CommandReply call_raw(const std::string& name, Bytes body, Headers headers = {}) {
        CommandRequest req;
        req.name = name;
        req.payload = std::move(body);
        req.headers = std::move(headers);
        return dispatcher_->call(std::move(req));
    }

    // The answer's JSON, failing the test on an error reply.
    Json ok(const CommandReply& r) {
        EXPECT_EQ(r.kind, CommandReply::Kind::Json) << r.text;
        // EXPECT_EQ lets the test run on, so a null value is returned here instead of parsing an
        // error message as JSON.
        if (r.kind != CommandReply::Kind::Json) return Json();
        return parse_json_strict(r.text);
    }
    Json ok(const std::string& name, const Json& args = Json::object()) { return ok(call(name, args)); }
    // The error text, failing the test on success.
    std::string err(const CommandReply& r) {
        EXPECT_EQ(r.kind, CommandReply::Kind::Error) << r.text;
        return r.text;
    }
    std::string err(const std::string& name, const Json& args = Json::object()) { return err(call(name, args)); }

private:
    // Members are destroyed in reverse order: the dispatcher goes before the shell it points to,
    // and the folder object goes last, after this object's hold on the state.
    TempDir dir_;
    RecordingShell shell_;
    std::shared_ptr<AppState> state_;
    std::unique_ptr<Dispatcher> dispatcher_;
};

}  // namespace tovrin::test
