/*
 * Turns a named request into one reply. Bodies enter a shared map while the program loads;
 * dispatch looks up the table row and the body, builds a CommandContext that owns the request, and
 * runs the body on the calling thread or the async pool. The body pulls its arguments through the
 * context, whose readers throw on bad input, and run_command_body turns the answer or the
 * exception into a CommandReply. The map has no lock, so registration has to be over before calls
 * arrive from several threads; the state pointer has its own mutex.
 */
#include <future>
#include <unordered_map>

#include <fmt/format.h>

#include "commands/command_layer.hpp"
#include "commands/task_pools.hpp"
#include "util/text.hpp"

namespace tovrin {

namespace {

// A static inside the function is built on first use, so registrations from other source files
// work whatever order their static objects are initialised in.
std::unordered_map<std::string, CommandBody>& bodies() {
    static std::unordered_map<std::string, CommandBody> map;
    return map;
}

}  // namespace

void register_command_body(std::string_view name, CommandBody body) {
    // A second registration of the same name replaces the first without notice, and a name absent
    // from the command table is accepted here but never dispatched.
    bodies()[std::string(name)] = std::move(body);
}

CommandContext::CommandContext(const CommandInfo& info, CommandRequest req, std::shared_ptr<AppState> state,
                               ShellServices* shell, TaskPools* pools)
    : info_(info), req_(std::move(req)), state_(std::move(state)), shell_(shell), pools_(pools) {}

// The pointer is null before set_state has been called, and also for a command whose row has
// receives_state false, even when the state exists.
AppState& CommandContext::state() {
    if (!state_) {
        fail("state not managed for field `state` on command `{}`. You must call `.manage()` before using this command",
             info_.name);
    }
    return *state_;
}

ShellServices& CommandContext::shell() {
    if (shell_ == nullptr) throw AppError("The application shell is not available");
    return *shell_;
}

void CommandContext::arg_error(std::string_view key, std::string_view cause) const {
    fail("invalid args `{}` for command `{}`: {}", key, info_.name, cause);
}

const Json& CommandContext::payload_object(std::string_view key) {
    if (std::holds_alternative<Bytes>(req_.payload)) {
        arg_error(key, fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload",
                                   info_.name, key));
    }
    const Json& p = std::get<Json>(req_.payload);
    if (!p.is_object()) arg_error(key, fmt::format("invalid type: {}, expected a map", describe_json_value(p)));
    return p;
}

const Json* CommandContext::opt_value(std::string_view key) {
    const Json& p = payload_object(key);
    // Complaints found while parsing come before the lookup, so a duplicated key fails even for an
    // optional argument. A key that the body never asks for raises nothing.
    if (auto e = req_.arg_errors.find(std::string(key)); e != req_.arg_errors.end()) arg_error(key, e->second);
    auto it = p.find(key);
    if (it == p.end() || it->is_null()) return nullptr;
    return &*it;
}

// Unlike opt_value, this hands an explicit null on to the caller, so the reader of the type
// decides about it; only an absent key is reported as missing.
const Json& CommandContext::value(std::string_view key) {
    const Json& p = payload_object(key);
    if (auto e = req_.arg_errors.find(std::string(key)); e != req_.arg_errors.end()) arg_error(key, e->second);
    auto it = p.find(key);
    if (it == p.end()) arg_error(key, fmt::format("command {} missing required key {}", info_.name, key));
    return *it;
}

template <typename F>
static auto read_checked(CommandContext& ctx, std::string_view key, const Json& v, F&& f) {
    try {
        return f(v, key);
    } catch (const JsonReadError& e) {
        // Adds the key and command name that the plain JSON readers do not put together
        // themselves. Other exception types pass through unchanged.
        ctx.arg_error(key, e.what());
    }
}

std::string CommandContext::text(std::string_view key) { return read_checked(*this, key, value(key), json_as_text); }
std::int64_t CommandContext::i64(std::string_view key) { return read_checked(*this, key, value(key), json_as_i64); }
bool CommandContext::boolean(std::string_view key) { return read_checked(*this, key, value(key), json_as_bool); }

std::optional<std::string> CommandContext::opt_text(std::string_view key) {
    const Json* v = opt_value(key);
    if (v == nullptr) return std::nullopt;
    return read_checked(*this, key, *v, json_as_text);
}
std::optional<std::int64_t> CommandContext::opt_i64(std::string_view key) {
    const Json* v = opt_value(key);
    if (v == nullptr) return std::nullopt;
    return read_checked(*this, key, *v, json_as_i64);
}
std::optional<bool> CommandContext::opt_boolean(std::string_view key) {
    const Json* v = opt_value(key);
    if (v == nullptr) return std::nullopt;
    return read_checked(*this, key, *v, json_as_bool);
}

const Bytes& CommandContext::body() {
    if (!std::holds_alternative<Bytes>(req_.payload)) throw AppError("Expected a raw binary request body");
    return std::get<Bytes>(req_.payload);
}

Bytes CommandContext::take_body() {
    // Called for its check alone: without it a JSON payload would make std::get throw, and the
    // caller would see the library's text. The payload is moved out below, so a second call would
    // get an empty body.
    body();
    return std::move(std::get<Bytes>(req_.payload));
}

std::string CommandContext::header(std::string_view name) {
    // The comparison is exact and the stored names are in lower case, so the name asked for must
    // be too.
    auto it = req_.headers.find(std::string(name));
    if (it == req_.headers.end()) fail("Missing {} header", name);
    return it->second;
}

std::string CommandContext::text_header(std::string_view name) {
    std::string decoded = percent_decode(header(name));
    if (!is_valid_utf8(decoded)) throw AppError("The path header is not valid UTF-8");
    return decoded;
}

void CommandContext::run_blocking(const std::function<void()>& work) {
    if (pools_ == nullptr) {
        work();
        return;
    }
    std::promise<void> done;
    auto fut = done.get_future();
    // The work goes to a separate pool because the calling command holds an async thread while it
    // waits. With four async threads, four commands waiting for work queued in their own pool
    // would never finish.
    pools_->blocking.post([&] {
        try {
            work();
            done.set_value();
        } catch (...) {
            // The exception is carried to the waiting thread, where fut.get() throws it again, so
            // it reaches run_command_body as if the work had run there.
            done.set_exception(std::current_exception());
        }
    });
    fut.get();
}

CommandRequest json_request(std::string name, std::string_view body_text) {
    CommandRequest req;
    req.name = std::move(name);
    // An empty body keeps the default payload, an empty object, so commands without arguments run
    // and others report their missing key.
    if (body_text.empty()) return req;
    Json args = parse_json_args(body_text, req.arg_errors);
    req.payload = std::move(args);
    return req;
}

// Writing the JSON text happens inside the try as well, so a failure there also becomes an error
// reply instead of escaping into a pool thread.
CommandReply run_command_body(const CommandBody& body, CommandContext& ctx) {
    try {
        Answer a = body(ctx);
        if (auto* raw = std::get_if<RawAnswer>(&a)) {
            return {CommandReply::Kind::Bytes, {}, std::move(raw->bytes)};
        }
        if (auto* text = std::get_if<JsonTextAnswer>(&a)) return {CommandReply::Kind::Json, std::move(text->text), {}};
        return {CommandReply::Kind::Json, to_json_text(std::get<Json>(a)), {}};
    } catch (const std::exception& e) {
        return CommandReply::error(e.what());
    } catch (...) {
        return CommandReply::error(fmt::format("Command {} stopped unexpectedly", ctx.name()));
    }
}

Dispatcher::Dispatcher(ShellServices* shell, unsigned async_threads, unsigned blocking_threads)
    : shell_(shell), pools_(std::make_unique<TaskPools>(async_threads, blocking_threads)) {}

Dispatcher::~Dispatcher() = default;

void Dispatcher::set_state(std::shared_ptr<AppState> state) {
    std::lock_guard<std::mutex> g(state_m_);
    state_ = std::move(state);
}

// Returns a counted copy, so a command that is running keeps its state alive even if set_state
// replaces it meanwhile.
std::shared_ptr<AppState> Dispatcher::state() const {
    std::lock_guard<std::mutex> g(state_m_);
    return state_;
}

bool Dispatcher::handles(std::string_view name) const {
    return find_command(name) != nullptr && bodies().count(std::string(name)) > 0;
}

void Dispatcher::dispatch(CommandRequest req, Done done) {
    const CommandInfo* info = find_command(req.name);
    auto it = info != nullptr ? bodies().find(req.name) : bodies().end();
    if (info == nullptr || it == bodies().end()) {
        done(CommandReply::error(fmt::format("Command {} not found", req.name)));
        return;
    }
    // References to unordered_map elements survive later insertions, which lets a queued task keep
    // this one.
    const CommandBody& body = it->second;
    // The state is picked at dispatch time: a queued command works with the state of that moment,
    // not the one current when it starts.
    auto st = info->receives_state ? state() : nullptr;
    if (info->mode == CommandMode::Sync) {
        CommandContext ctx(*info, std::move(req), std::move(st), shell_, pools_.get());
        done(run_command_body(body, ctx));
        return;
    }
    // The task moves its captures out, hence mutable, and can run only once. It also reads shell_
    // and pools_ through this when it runs.
    auto task = [info, &body, req = std::move(req), st = std::move(st), done = std::move(done), this]() mutable {
        CommandContext ctx(*info, std::move(req), std::move(st), shell_, pools_.get());
        done(run_command_body(body, ctx));
    };
    pools_->async.post(std::move(task));
}

CommandReply Dispatcher::call(CommandRequest req) {
    // std::function needs a copyable callable and a promise cannot be copied, so the promise is
    // held by a shared pointer.
    auto p = std::make_shared<std::promise<CommandReply>>();
    auto fut = p->get_future();
    dispatch(std::move(req), [p](CommandReply r) { p->set_value(std::move(r)); });
    return fut.get();
}

CommandReply Dispatcher::call(std::string name, Json args) {
    CommandRequest req;
    req.name = std::move(name);
    req.payload = std::move(args);
    return call(std::move(req));
}

}  // namespace tovrin
