// The tovrin:// scheme: the built-in front-end files, and the page's command requests
// (POST tovrin://localhost/ipc/<percent-encoded name>) handed to the dispatcher or to the
// shell's own dialog and opener commands.
#if TOVRIN_HAVE_WINDOW
#include <libsoup/soup.h>

#include <iostream>
#include <string>
#include <thread>

#include "app/embedded_assets.hpp"
#include "app/shell_plugins.hpp"
#include "shell/gtk_shell.hpp"
#include "util/startup_trace.hpp"
#include "util/text.hpp"

namespace tovrin::shell {

namespace {

// Set during static initialisation, on the thread that goes on to run main. handle_ipc compares
// with it to decide whether an answer must first be passed to the event loop.
const std::thread::id g_main_thread = std::this_thread::get_id();

// Collects the whole body in memory. A request without a body stream gives an empty string, and a
// failed read throws AppError; the stream is released on both ways out of the loop.
std::string read_body(WebKitURISchemeRequest* request) {
    std::string body;
    GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
    if (stream == nullptr) return body;
    char buf[65536];
    for (;;) {
        gsize got = 0;
        GError* error = nullptr;
        // read_all stops short of a full buffer only at the end of the stream. A body of 70000
        // bytes arrives as 65536 and then 4464, which ends the loop; one of exactly 65536 takes a
        // second read that gets 0.
        if (!g_input_stream_read_all(stream, buf, sizeof buf, &got, nullptr, &error)) {
            std::string message = error != nullptr ? error->message : "read error";
            if (error != nullptr) g_error_free(error);
            g_object_unref(stream);
            throw AppError("Could not read the request body: " + message);
        }
        body.append(buf, got);
        if (got < sizeof buf) break;
    }
    g_object_unref(stream);
    return body;
}

}  // namespace

// Takes its own reference, because the answer may come long after WebKit's request callback has
// returned.
PageReply::PageReply(WebKitURISchemeRequest* request) : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}

// For a shared reply this runs when the last holder lets go, so a callback dropped without
// answering still ends the request.
PageReply::~PageReply() {
    if (!done_) {
        // Never leave the page waiting: an answer that was forgotten is an error.
        GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "The request was not answered");
        webkit_uri_scheme_request_finish_error(request_, error);
        g_error_free(error);
    }
    g_object_unref(request_);
}

void PageReply::finish(unsigned status, const char* reason, std::string body, const char* content_type) {
    if (done_) return;
    // The string moves to the heap before its data pointer is taken: a short string keeps its
    // characters inside the object, so a pointer into the parameter would not outlast this call.
    // The bytes refer to that storage without a copy and delete the string when their last
    // reference goes.
    auto* owned = new std::string(std::move(body));
    GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(),
                                               [](gpointer text) { delete static_cast<std::string*>(text); }, owned);
    finish(status, reason, bytes, content_type);
}

// Takes over the caller's reference to the body on both paths, also when the answer is dropped.
// The first answer wins and later ones are ignored.
void PageReply::finish(unsigned status, const char* reason, GBytes* body, const char* content_type) {
    if (done_) {
        g_bytes_unref(body);
        return;
    }
    // This also tells the destructor that no error needs to be sent.
    done_ = true;
    const gsize size = g_bytes_get_size(body);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
    // The stream holds its own reference to the bytes, and below the response holds one to the
    // stream, so each local reference can go as soon as it is handed on.
    g_bytes_unref(body);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, static_cast<gint64>(size));
    g_object_unref(stream);
    webkit_uri_scheme_response_set_status(response, status, reason);
    webkit_uri_scheme_response_set_content_type(response, content_type);
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(headers, "Content-Type", content_type);
    // Keeps answers out of the web view's cache, so that a repeated request reaches this handler
    // again.
    soup_message_headers_append(headers, "Cache-Control", "no-store");
    webkit_uri_scheme_response_set_http_headers(response, headers);  // takes ownership
    webkit_uri_scheme_request_finish_with_response(request_, response);
    g_object_unref(response);
}

void PageReply::json(std::string text) { finish(200, "OK", std::move(text), "application/json"); }
void PageReply::bytes(std::string bytes, const char* content_type) { finish(200, "OK", std::move(bytes), content_type); }
// Nothing is copied or freed: the bytes must stay in place and unchanged after this call, for as
// long as WebKit may read them. Use bytes() for anything shorter-lived.
void PageReply::lasting_bytes(const std::string& bytes, const char* content_type) {
    finish(200, "OK", g_bytes_new_static(bytes.data(), bytes.size()), content_type);
}
void PageReply::error(std::string text, unsigned status) {
    finish(status, status == 400 ? "Bad Request" : status == 403 ? "Forbidden" : "Not Found", std::move(text),
           "text/plain; charset=utf-8");
}
void PageReply::reply(CommandReply r) {
    switch (r.kind) {
        case CommandReply::Kind::Json:
            json(std::move(r.text));
            break;
        case CommandReply::Kind::Bytes:
            // The finish overload that owns its body takes a string, so the command's bytes are
            // copied into one.
            bytes(std::string(r.bytes.begin(), r.bytes.end()), "application/octet-stream");
            break;
        case CommandReply::Kind::Error:
            error(std::move(r.text));
            break;
    }
}

// Two conditions must hold: the request comes from the main view, and the address that view shows
// now is on our origin. A view that shows nothing yet has a null address and is refused.
bool GtkShell::request_from_our_page(WebKitURISchemeRequest* request) const {
    if (webkit_uri_scheme_request_get_web_view(request) != view_) return false;
    const char* shown = webkit_web_view_get_uri(view_);
    // The 19 characters include the slash after the host, so a longer host that merely begins with
    // "localhost" does not match.
    return shown != nullptr && std::string_view(shown).substr(0, 19) == "tovrin://localhost/";
}

void GtkShell::handle_scheme_request(WebKitURISchemeRequest* request) {
    const char* uri = webkit_uri_scheme_request_get_uri(request);
    const char* path_c = webkit_uri_scheme_request_get_path(request);
    std::string path = path_c != nullptr ? path_c : "/";
    // Only one host name is ours.
    if (uri == nullptr || std::string_view(uri).substr(0, 19) != "tovrin://localhost/") {
        // A temporary is enough here, since the answer is sent within the statement.
        PageReply(request).error("Not found", 404);
        return;
    }
    if (path.rfind("/ipc/", 0) == 0) {
        // Drops the five characters of "/ipc/" and decodes the rest, so "/ipc/a%7Cb" asks for the
        // command "a|b". The prefix is tested before decoding.
        handle_ipc(request, percent_decode(path.substr(5)));
        return;
    }
    serve_file(request, path);
}

void GtkShell::serve_file(WebKitURISchemeRequest* request, const std::string& path) {
    // This reply lives on the stack, so each path below has to answer before it returns; one that
    // did not would send the destructor's error.
    PageReply reply(request);
    const EmbeddedFile* file = find_embedded_file(path);
    if (file == nullptr) {
        // Only a program with no embedded files at all explains itself, and only for the index
        // page; any other unknown path is a plain 404.
        if (embedded_file_count() == 0 && served_asset_path(path) == "/index.html") {
            reply.bytes(
                "<!doctype html><html lang=\"en\"><meta charset=\"utf-8\"><title>Tovrin</title>"
                "<body><p>This build of Tovrin has no front end: build ui/ (npm run build) and then the program "
                "again.</p></body></html>",
                "text/html");
            return;
        }
        reply.error("Not found", 404);
        return;
    }
    try {
        if (startup_trace_enabled()) startup_mark(fmt::format("serve {} begin", path));
        // The reference goes to lasting_bytes, which does not copy, so it must refer to storage
        // that outlives this call and never to a local copy.
        const std::string& bytes = embedded_file_contents(*file);
        reply.lasting_bytes(bytes, std::string(mime_type_for_path(file->path)).c_str());
        if (startup_trace_enabled()) startup_mark(fmt::format("serve {} answered", path));
    } catch (const std::exception& e) {
        reply.error(e.what(), 404);
    }
}

// Checks the method and the sender before it reads the body, then splits the work: plugin commands
// are handled here, and the others go to the dispatcher. Failures on the way become error answers,
// so exceptions from reading or parsing do not pass into WebKit's callback.
void GtkShell::handle_ipc(WebKitURISchemeRequest* request, const std::string& name) {
    if (startup_trace_enabled()) startup_mark(fmt::format("ipc {} asked", name));
    // Shared, because a dialog's response handler or the dispatcher's callback may answer after
    // this method has returned.
    auto reply = std::make_shared<PageReply>(request);
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    if (method == nullptr || std::string_view(method) != "POST") {
        reply->error("Commands are sent with POST", 400);
        return;
    }
    // Commands are answered only for the main view while it shows our own page.
    if (!request_from_our_page(request)) {
        reply->error("Commands are answered only for the Tovrin page", 403);
        return;
    }
    Headers headers;
    std::string content_type;
    if (SoupMessageHeaders* h = webkit_uri_scheme_request_get_http_headers(request)) {
        SoupMessageHeadersIter it;
        soup_message_headers_iter_init(&it, h);
        const char* k = nullptr;
        const char* v = nullptr;
        while (soup_message_headers_iter_next(&it, &k, &v)) {
            // Header names have no fixed letter case, so they are compared and stored in lower
            // case. Only the "x-" headers go on to the command; the content type just selects how
            // the body is read.
            std::string key = to_lower_ascii(k);
            if (key == "content-type") content_type = v;
            if (key.rfind("x-", 0) == 0) headers[key] = v;
        }
    }
    std::string body;
    try {
        body = read_body(request);
    } catch (const std::exception& e) {
        reply->error(e.what());
        return;
    }
    // A prefix test, so that parameters after the media type do not matter.
    const bool raw = content_type.rfind("application/octet-stream", 0) == 0;

    if (is_plugin_command(name)) {
        if (raw) {
            reply->error(fmt::format("invalid args for command `{}`: a plugin command takes a JSON object", name));
            return;
        }
        try {
            // An empty body stands for a command without arguments. A parse error and a failure
            // thrown by handle_plugin both end in the catch below, which answers through the same
            // reply.
            Json args = body.empty() ? Json::object() : parse_json_strict(body);
            handle_plugin(name, args, reply);
        } catch (const std::exception& e) {
            reply->error(e.what());
        }
        return;
    }

    CommandRequest call;
    if (raw) {
        call.name = name;
        // A raw body is handed over as it came, without being parsed as JSON.
        call.payload = Bytes(body.begin(), body.end());
    } else {
        try {
            call = json_request(name, body.empty() ? std::string_view("{}") : std::string_view(body));
        } catch (const std::exception& e) {
            reply->error(fmt::format("invalid args for command `{}`: {}", name, e.what()));
            return;
        }
    }
    // Set after both branches, because json_request's result replaces the whole call and would
    // discard headers stored earlier.
    call.headers = std::move(headers);
    // The callback's copy of the reply keeps the request open until the dispatcher answers, on
    // whichever thread that happens.
    dispatcher_->dispatch(std::move(call), [reply, name](CommandReply r) {
        if (startup_trace_enabled()) startup_mark(fmt::format("ipc {} done", name));
        if (std::this_thread::get_id() == g_main_thread) {
            reply->reply(std::move(r));
        } else {
            // WebKit and GTK objects are used only on the main thread, so an answer from another
            // one is queued on the event loop. The lambda is mutable so that the result can be
            // moved out of it.
            run_on_main([reply, r = std::move(r), name]() mutable {
                reply->reply(std::move(r));
                if (startup_trace_enabled()) startup_mark(fmt::format("ipc {} answered", name));
            });
        }
    });
}

// The dialog commands pass the reply on and answer when the user responds; the opener commands
// answer "null" at once. Bad arguments and refusals are thrown for handle_ipc to turn into an
// error answer.
void GtkShell::handle_plugin(const std::string& name, const Json& args, PageReplyPtr reply) {
    auto command = find_plugin_command(name);
    if (!command) {
        reply->error(acl_refusal(name));
        return;
    }
    auto text_arg = [&](const char* key) -> std::string {
        auto it = args.find(key);
        if (it == args.end() || !it->is_string()) {
            fail("invalid args `{}` for command `{}`: command {} missing required key {}", key, name, name, key);
        }
        return it->get<std::string>();
    };
    // Options that are missing or not an object become an empty object, so the dialogs open with
    // their defaults.
    auto options = [&]() -> Json {
        auto it = args.find("options");
        return it != args.end() && it->is_object() ? *it : Json::object();
    };
    switch (*command) {
        case PluginCommand::DialogOpen:
            show_open_dialog(window(), options(), reply);
            return;
        case PluginCommand::DialogSave:
            show_save_dialog(window(), options(), reply);
            return;
        case PluginCommand::DialogMessage:
            // Gets all the arguments, because the message dialog's fields lie at the top level and
            // not under "options".
            show_message_dialog(window(), args, reply);
            return;
        case PluginCommand::OpenerOpenUrl: {
            std::string url = text_arg("url");
            if (!opener_url_allowed(url)) fail("Not allowed to open url {}", url);
            opener_.open_url(url);
            reply->json("null");
            return;
        }
        case PluginCommand::OpenerOpenPath: {
            std::string path = text_arg("path");
            auto allowed = opener_path_allowed(path, opener_path_scopes());
            if (!allowed) fail("Not allowed to open path {}", path);
            // Opens the path that the scope check returned, not the text the page sent, so that
            // what was checked is what is opened.
            opener_.open_path(*allowed);
            reply->json("null");
            return;
        }
        case PluginCommand::OpenerRevealItemInDir: {
            std::vector<std::string> paths;
            // An array in "paths" takes precedence; otherwise the single "path" is required.
            // Elements that are not strings are skipped, so [1, null] leaves nothing and is
            // refused below.
            if (auto it = args.find("paths"); it != args.end() && it->is_array()) {
                for (const auto& p : *it) {
                    if (p.is_string()) paths.push_back(p.get<std::string>());
                }
            } else {
                paths.push_back(text_arg("path"));
            }
            if (paths.empty()) fail("invalid args `paths` for command `{}`: no path given", name);
            auto scopes = opener_path_scopes();
            for (const auto& p : paths) {
                auto allowed = opener_path_allowed(p, scopes);
                if (!allowed) fail("Not allowed to open path {}", p);
                opener_.reveal_path(*allowed);
            }
            reply->json("null");
            return;
        }
    }
}

}  // namespace tovrin::shell
#endif
