#pragma once
// The command layer: 66 named commands, their modes and locks, argument reading with the
// layer's own error texts, and one transport-neutral dispatcher.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "commands/app_state.hpp"
#include "commands/shell_services.hpp"
#include "util/strict_json.hpp"

namespace tovrin {

using Bytes = std::vector<std::uint8_t>;
using Headers = std::map<std::string, std::string>;  // names in lower case

enum class CommandMode { Sync, Async };
// W: holds the mutex for its whole work; W2: write, release, read back; P: around each
// database step only; None: never takes it.
enum class LockKind { W, W2, P, None };

struct CommandInfo {
    std::string_view name;
    CommandMode mode;
    LockKind lock;
    bool receives_state;  // false: restart_app, selftest_*, inspect_font, open_file, reveal_in_folder
};

// The 66 commands in table order.
const std::vector<CommandInfo>& command_table();
const CommandInfo* find_command(std::string_view name);

struct RawAnswer {
    Bytes bytes;
};
// JSON text already written (a long list written straight from its query).
struct JsonTextAnswer {
    std::string text;
};
// A command's answer: one JSON value, JSON text, or raw bytes.
using Answer = std::variant<Json, JsonTextAnswer, RawAnswer>;

// One call as the transport delivers it.
struct CommandRequest {
    std::string name;
    std::variant<Json, Bytes> payload = Json::object();
    Headers headers;
    std::map<std::string, std::string> arg_errors;  // argument key -> complaint found while parsing
};

// Builds a request from a JSON body (duplicate keys are refused when their argument is read).
CommandRequest json_request(std::string name, std::string_view body_text);

// One reply: JSON text, raw bytes, or an error text.
struct CommandReply {
    enum class Kind { Json, Bytes, Error } kind = Kind::Json;
    std::string text;  // JSON text or error text
    Bytes bytes;
    static CommandReply error(std::string t) { return {Kind::Error, std::move(t), {}}; }
};

class TaskPools;

class CommandContext {
public:
    CommandContext(const CommandInfo& info, CommandRequest req, std::shared_ptr<AppState> state, ShellServices* shell,
                   TaskPools* pools);

    std::string_view name() const { return info_.name; }

    // The application state; fails when the start-up sequence has not registered it.
    AppState& state();
    DataDirs dirs() { return state().dirs; }
    ShellServices& shell();

    // JSON arguments. Every failure is "invalid args `key` for command `name`: cause".
    const Json& value(std::string_view key);           // required, any JSON
    const Json* opt_value(std::string_view key);       // null or missing: nullptr
    std::string text(std::string_view key);
    std::optional<std::string> opt_text(std::string_view key);
    std::int64_t i64(std::string_view key);
    std::optional<std::int64_t> opt_i64(std::string_view key);
    bool boolean(std::string_view key);
    std::optional<bool> opt_boolean(std::string_view key);
    // A record argument read by `reader(const Json&)`; its complaints become the cause.
    template <typename F>
    auto record(std::string_view key, F&& reader) -> decltype(reader(std::declval<const Json&>())) {
        const Json& v = value(key);
        try {
            return reader(v);
        } catch (const JsonReadError& e) {
            arg_error(key, e.what());
        }
    }
    [[noreturn]] void arg_error(std::string_view key, std::string_view cause) const;

    // Raw bodies and their headers.
    const Bytes& body();
    Bytes take_body();
    std::string header(std::string_view name);       // as sent; "Missing {} header"
    std::string text_header(std::string_view name);  // percent-decoded and checked as UTF-8

    // Runs long file work on the blocking pool and waits for it (asynchronous commands only).
    void run_blocking(const std::function<void()>& work);

private:
    const Json& payload_object(std::string_view key);
    const CommandInfo& info_;
    CommandRequest req_;
    std::shared_ptr<AppState> state_;
    ShellServices* shell_;
    TaskPools* pools_;
};

using CommandBody = std::function<Answer(CommandContext&)>;

// Registers the body of a command of the table (done once per command family, at load time).
void register_command_body(std::string_view name, CommandBody body);
struct CommandRegistration {
    CommandRegistration(std::string_view name, CommandBody body) { register_command_body(name, std::move(body)); }
};
#define TOVRIN_CONCAT_INNER(a, b) a##b
#define TOVRIN_CONCAT(a, b) TOVRIN_CONCAT_INNER(a, b)
// TOVRIN_COMMAND("get_settings", [](CommandContext& ctx) -> Answer { ... });
#define TOVRIN_COMMAND(name, ...) \
    static const ::tovrin::CommandRegistration TOVRIN_CONCAT(tovrin_command_, __LINE__)(name, __VA_ARGS__)

class Dispatcher {
public:
    using Done = std::function<void(CommandReply)>;

    Dispatcher(ShellServices* shell, unsigned async_threads = 4, unsigned blocking_threads = 4);
    ~Dispatcher();

    void set_state(std::shared_ptr<AppState> state);
    std::shared_ptr<AppState> state() const;

    // Whether a registered body answers this name (exact, case-sensitive).
    bool handles(std::string_view name) const;

    // Runs a synchronous command on the calling thread and calls `done` before returning;
    // an asynchronous one is queued and `done` is called later from a pool thread.
    // An unknown name answers "Command {} not found".
    void dispatch(CommandRequest req, Done done);

    // Convenience for tests and the self-test: waits for the reply.
    CommandReply call(CommandRequest req);
    CommandReply call(std::string name, Json args = Json::object());

private:
    ShellServices* shell_;
    std::unique_ptr<TaskPools> pools_;
    mutable std::mutex state_m_;
    std::shared_ptr<AppState> state_;
};

// Runs a body and turns its outcome into a reply (AppError and other exceptions into texts).
CommandReply run_command_body(const CommandBody& body, CommandContext& ctx);

}  // namespace tovrin
