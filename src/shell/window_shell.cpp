// run_window_shell: the desktop program after its restart delay. The single-instance guard
// first, then the start-up sequence, the window with its remembered geometry, the page and the
// event loop.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "app/embedded_assets.hpp"
#include "app/instance_guard.hpp"
#include "app/startup.hpp"
#include "util/startup_trace.hpp"

#if TOVRIN_HAVE_WINDOW
#include <glib-unix.h>

#include "app/shell_plugins.hpp"
#include "shell/gtk_shell.hpp"
#include "shell/render_acceleration.hpp"
#include "shell/selftest_watchdog.hpp"
#endif

namespace tovrin {

namespace {

[[noreturn]] void fail_to_run(const std::string& error) {
    std::cerr << "error while running the Tovrin application: " << error << std::endl;
    std::exit(1);
}

}  // namespace

#if !TOVRIN_HAVE_WINDOW

int run_window_shell(int, char**, bool) {
    fail_to_run("this build has no window (GTK 3 and WebKitGTK 4.1 were not found)");
}

#else

namespace shell {

namespace {

constexpr const char* kPageUri = "tovrin://localhost/index.html";
constexpr const char* kOrigin = "tovrin://localhost/";

bool starts_with(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

// The brand glyph of the front end's files, decoded at `size` pixels square (the vector glyph
// when the image library can read it, else the small bitmap drawn from it); null when neither can.
GdkPixbuf* brand_glyph(int size) {
    for (const char* path : {"/brand/kelmarcis-glyph.svg", "/brand/favicon-32.png"}) {
        const EmbeddedFile* file = find_embedded_file(path);
        if (file == nullptr) continue;
        const std::string* bytes = nullptr;
        try {
            bytes = &embedded_file_contents(*file);
        } catch (const std::exception&) {
            continue;
        }
        GdkPixbufLoader* loader = gdk_pixbuf_loader_new();
        gdk_pixbuf_loader_set_size(loader, size, size);
        GdkPixbuf* image = nullptr;
        if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes->data()), bytes->size(), nullptr) &&
            gdk_pixbuf_loader_close(loader, nullptr)) {
            image = gdk_pixbuf_loader_get_pixbuf(loader);
            if (image != nullptr) g_object_ref(image);
        } else {
            gdk_pixbuf_loader_close(loader, nullptr);
        }
        g_object_unref(loader);
        if (image != nullptr) return image;
    }
    return nullptr;
}

// The task switcher and the window list pick the size they draw from the window's icon list.
void set_window_icon(GtkWindow* window) {
    GList* icons = nullptr;
    for (int size : {32, 64, 128, 256}) {
        if (GdkPixbuf* image = brand_glyph(size)) icons = g_list_append(icons, image);
    }
    if (icons == nullptr) return;
    gtk_window_set_icon_list(window, icons);
    g_list_free_full(icons, g_object_unref);
}

}  // namespace

void run_on_main(std::function<void()> fn) {
    auto* heap = new std::function<void()>(std::move(fn));
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

GtkShell::GtkShell(std::unique_ptr<InstanceGuard> guard, std::string test_script, bool gpu)
    : guard_(std::move(guard)), test_script_(std::move(test_script)), gpu_(gpu) {}

GtkShell::~GtkShell() = default;

void GtkShell::run() {
    // Later starts are answered from now on, also while the start-up sequence runs (a restore,
    // a migration) or its failure dialog waits for the user; the window comes forward once
    // there is one.
    if (guard_) guard_->answer_hand_overs([this](const std::string&) { run_on_main([this] { focus_main_window(); }); });
    GtkStartupReporter reporter;
    state_ = setup_app(&reporter);
    startup_mark("setup_app done");
    if (!state_) end_process(1);

    dispatcher_ = std::make_unique<Dispatcher>(this);
    dispatcher_->set_state(state_);
    state_file_ = state_->dirs.data_dir / kWindowStateFile;

    g_unix_signal_add(SIGTERM, [](gpointer self) -> gboolean { static_cast<GtkShell*>(self)->end_process(0); }, this);
    g_unix_signal_add(SIGINT, [](gpointer self) -> gboolean { static_cast<GtkShell*>(self)->end_process(0); }, this);

    build_window();
    startup_mark("window built");
    arm_selftest_watchdog([this] { end_process(1); });
    gtk_main();
    end_process(0);
}

void GtkShell::build_window() {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window_), "Tovrin");
    gtk_window_set_role(GTK_WINDOW(window_), "main");
    set_window_icon(GTK_WINDOW(window_));
    GdkGeometry hints{};
    hints.min_width = kWindowMinWidth;
    hints.min_height = kWindowMinHeight;
    gtk_window_set_geometry_hints(GTK_WINDOW(window_), nullptr, &hints, GDK_HINT_MIN_SIZE);
    restore_geometry();

    // The page's own data (local storage) beside the local data folder's other contents.
    const auto& local = state_->dirs.local_data_dir;
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", (local / "webview").c_str(), "base-cache-directory", (local / "webview-cache").c_str(),
        nullptr);
    WebKitWebContext* context =
        WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, nullptr));
    g_object_unref(data);
    webkit_web_context_register_uri_scheme(
        context, "tovrin",
        [](WebKitURISchemeRequest* request, gpointer self) {
            static_cast<GtkShell*>(self)->handle_scheme_request(request);
        },
        this, nullptr);
    // Secure, so that the page has a secure context (crypto.subtle, module workers, storage).
    webkit_security_manager_register_uri_scheme_as_secure(webkit_web_context_get_security_manager(context),
                                                          "tovrin");

    startup_mark("web context made");
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, nullptr));
    g_object_unref(context);
    WebKitSettings* settings = webkit_web_view_get_settings(view_);
    webkit_settings_set_enable_developer_extras(settings, std::getenv("TOVRIN_DEVTOOLS") != nullptr);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    // Emulated OpenGL draws the preview's canvas several times slower than the processor path.
    if (!gpu_) webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    // The start-up timing also takes the page's own marks (its console lines) to stdout.
    if (startup_trace_enabled()) webkit_settings_set_enable_write_console_messages_to_stdout(settings, TRUE);

    g_signal_connect(view_, "decide-policy", G_CALLBACK(&GtkShell::on_decide_policy), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(&GtkShell::on_web_process_terminated), this);
    g_signal_connect(view_, "script-dialog", G_CALLBACK(&GtkShell::on_script_dialog), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(&GtkShell::on_load_changed), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(&GtkShell::on_load_failed), this);
    g_signal_connect(view_, "close", G_CALLBACK(&GtkShell::on_view_close), this);

    startup_mark("web view made");
    // The page starts loading before the window is shown, so that its web process starts while
    // this process still realizes and draws the window.
    webkit_web_view_load_uri(view_, kPageUri);
    startup_mark("load_uri called");
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    g_signal_connect(window_, "configure-event", G_CALLBACK(&GtkShell::on_configure), this);
    g_signal_connect(window_, "window-state-event", G_CALLBACK(&GtkShell::on_window_state), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(&GtkShell::on_delete), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    gtk_widget_show_all(window_);
    if (geometry_.maximized) gtk_window_maximize(GTK_WINDOW(window_));
    if (geometry_.fullscreen) gtk_window_fullscreen(GTK_WINDOW(window_));
    gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void GtkShell::restore_geometry() {
    std::vector<ScreenRect> areas;
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* primary = gdk_display_get_primary_monitor(display);
    auto add = [&](GdkMonitor* m) {
        GdkRectangle r;
        gdk_monitor_get_workarea(m, &r);
        areas.push_back({r.x, r.y, r.width, r.height});
    };
    if (primary != nullptr) add(primary);
    for (int i = 0, n = gdk_display_get_n_monitors(display); i < n; ++i) {
        GdkMonitor* m = gdk_display_get_monitor(display, i);
        if (m != primary) add(m);
    }

    auto stored = load_window_state(state_file_, "main");
    if (stored) {
        geometry_ = clamp_to_monitors(*stored, areas);
        gtk_window_set_default_size(GTK_WINDOW(window_), geometry_.width, geometry_.height);
        gtk_window_move(GTK_WINDOW(window_), geometry_.x, geometry_.y);
        gtk_window_set_decorated(GTK_WINDOW(window_), geometry_.decorated);
    } else {
        // First start: 1360 x 900 centred, or the largest size the screen allows.
        WindowGeometry g;
        if (!areas.empty()) {
            g.x = areas[0].x + (areas[0].width - g.width) / 2;
            g.y = areas[0].y + (areas[0].height - g.height) / 2;
        }
        geometry_ = clamp_to_monitors(g, areas);
        gtk_window_set_default_size(GTK_WINDOW(window_), geometry_.width, geometry_.height);
        if (areas.empty()) {
            gtk_window_set_position(GTK_WINDOW(window_), GTK_WIN_POS_CENTER);
        } else {
            gtk_window_move(GTK_WINDOW(window_), geometry_.x, geometry_.y);
        }
    }
}

void GtkShell::remember_geometry() {
    if (window_ == nullptr || geometry_.maximized || geometry_.fullscreen) return;
    gtk_window_get_size(GTK_WINDOW(window_), &geometry_.width, &geometry_.height);
    gtk_window_get_position(GTK_WINDOW(window_), &geometry_.x, &geometry_.y);
}

void GtkShell::save_geometry() {
    if (window_ == nullptr || state_file_.empty()) return;
    geometry_.decorated = gtk_window_get_decorated(GTK_WINDOW(window_));
    geometry_.visible = true;
    save_window_state(state_file_, "main", geometry_);
}

gboolean GtkShell::on_configure(GtkWidget*, GdkEventConfigure*, gpointer self) {
    static_cast<GtkShell*>(self)->remember_geometry();
    return FALSE;
}

gboolean GtkShell::on_window_state(GtkWidget*, GdkEventWindowState* event, gpointer self) {
    auto* s = static_cast<GtkShell*>(self);
    s->geometry_.maximized = (event->new_window_state & GDK_WINDOW_STATE_MAXIMIZED) != 0;
    s->geometry_.fullscreen = (event->new_window_state & GDK_WINDOW_STATE_FULLSCREEN) != 0;
    return FALSE;
}

gboolean GtkShell::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
    auto* s = static_cast<GtkShell*>(self);
    s->remember_geometry();
    s->save_geometry();
    if (s->page_agreed_to_close_) return FALSE;
    // WebKitGTK closes the window without asking the page; ask it, so that a form with unsaved
    // changes gets its before-unload confirmation. The page answers with the view's "close"
    // signal. A page that has not answered a request made a few seconds ago (hung, or still
    // loading) does not keep the window open on a second request.
    const gint64 now = g_get_monotonic_time();
    constexpr gint64 kUnansweredUs = 3 * G_USEC_PER_SEC;
    if (s->close_asked_at_us_ != 0 && now - s->close_asked_at_us_ > kUnansweredUs) return FALSE;
    if (s->close_asked_at_us_ == 0) s->close_asked_at_us_ = now;
    webkit_web_view_try_close(s->view_);
    return TRUE;
}

void GtkShell::on_view_close(WebKitWebView*, gpointer self) { static_cast<GtkShell*>(self)->close_window(); }

void GtkShell::close_window() {
    if (window_ == nullptr) return;
    page_agreed_to_close_ = true;
    // Not inside WebKit's own signal: the view is still in use until that returns.
    run_on_main([this] { gtk_window_close(GTK_WINDOW(window_)); });  // delete-event again, now let through
}

void GtkShell::focus_main_window() {
    if (window_ == nullptr) return;
    gtk_window_deiconify(GTK_WINDOW(window_));
    gtk_widget_show(window_);
    gtk_window_present(GTK_WINDOW(window_));
}

std::string GtkShell::start_successor(const ProcessLaunch& launch) {
    // The successor must not hand its start to this ending instance: it waits for the guard.
    if (guard_) guard_->set_answering(false);
    std::string err = ShellServices::start_successor(launch);
    if (!err.empty() && guard_) guard_->set_answering(true);  // nothing started: this one runs on
    return err;
}

void GtkShell::exit_app(int code) {
    // The caller's answer goes out first; the process then ends without unwinding, so that no
    // destructor runs while pool threads may still be working.
    run_on_main([this, code] {
        g_timeout_add(
            100,
            [](gpointer data) -> gboolean {
                auto* pair = static_cast<std::pair<GtkShell*, int>*>(data);
                pair->first->end_process(pair->second);
            },
            new std::pair<GtkShell*, int>(this, code));
    });
}

void GtkShell::end_process(int code) {
    if (!ending_) {
        ending_ = true;
        if (window_ != nullptr && gtk_widget_get_visible(window_)) {
            remember_geometry();
            save_geometry();
        }
    }
    if (guard_) guard_->release();
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    _exit(code);
}

gboolean GtkShell::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                    gpointer self) {
    auto* s = static_cast<GtkShell*>(self);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;  // responses: the default
    }
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri_c = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    const std::string uri = uri_c != nullptr ? uri_c : "";
    const bool ours = starts_with(uri, kOrigin) || uri == "about:blank" || uri == "about:srcdoc" ||
                      starts_with(uri, std::string("blob:") + kOrigin) || starts_with(uri, "data:");
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && ours) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    // The opener rule: a link opened in a new window, or clicked with Ctrl or Shift, whose
    // scheme is http, https, mailto or tel goes to the system's handler. Nothing else leaves.
    const guint mods = webkit_navigation_action_get_modifiers(action);
    const bool link = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    const bool new_window = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;
    const bool modified = (mods & (GDK_CONTROL_MASK | GDK_SHIFT_MASK)) != 0 && (mods & (GDK_META_MASK | GDK_MOD1_MASK)) == 0;
    if ((new_window || (link && modified)) && webkit_navigation_action_is_user_gesture(action) &&
        opener_url_allowed(uri)) {
        try {
            s->opener_.open_url(uri);
        } catch (const std::exception& e) {
            std::cerr << e.what() << std::endl;
        }
    } else if (!new_window) {
        std::cerr << "Navigation refused: " << uri << std::endl;
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

void GtkShell::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self) {
    const char* why = reason == WEBKIT_WEB_PROCESS_CRASHED                  ? "it crashed"
                      : reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "it exceeded the memory limit"
                                                                            : "it was terminated";
    std::cerr << "error while running the Tovrin application: the page's web process ended (" << why << ")"
              << std::endl;
    static_cast<GtkShell*>(self)->end_process(1);
}

gboolean GtkShell::on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) {
    auto* s = static_cast<GtkShell*>(self);
    if (webkit_script_dialog_get_dialog_type(dialog) != WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
        return show_script_dialog(s->window(), dialog);
    }
    // The page has unsaved changes and is about to be closed or reloaded.
    s->close_asked_at_us_ = 0;  // the page answered: the user decides, not the time-out
    webkit_script_dialog_ref(dialog);
    GtkWidget* box = gtk_message_dialog_new(s->window(), static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                            GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s",
                                            "Leave Tovrin? Changes that were not saved as a draft will be lost.");
    gtk_window_set_title(GTK_WINDOW(box), "Unsaved changes");
    gtk_dialog_add_buttons(GTK_DIALOG(box), "Stay", GTK_RESPONSE_CANCEL, "Leave", GTK_RESPONSE_OK, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_CANCEL);
    g_signal_connect(box, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                         auto* sd = static_cast<WebKitScriptDialog*>(data);
                         webkit_script_dialog_confirm_set_confirmed(sd, response == GTK_RESPONSE_OK);
                         webkit_script_dialog_close(sd);
                         webkit_script_dialog_unref(sd);
                         gtk_widget_destroy(GTK_WIDGET(d));
                     }),
                     dialog);
    gtk_widget_show(box);
    return TRUE;
}

void GtkShell::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
    auto* s = static_cast<GtkShell*>(self);
    startup_mark(event == WEBKIT_LOAD_STARTED     ? "load started"
                 : event == WEBKIT_LOAD_COMMITTED ? "load committed"
                 : event == WEBKIT_LOAD_FINISHED  ? "load finished"
                                                  : "load redirected");
    if (event != WEBKIT_LOAD_FINISHED || s->page_loaded_once_) return;
    s->page_loaded_once_ = true;
    if (s->test_script_.empty()) return;
    // A test seam: run the script of TOVRIN_TEST_SCRIPT once (as an async function body) and
    // print what it answers.
    webkit_web_view_call_async_javascript_function(
        view, s->test_script_.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer) {
            GError* error = nullptr;
            JSCValue* value =
                webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
            if (value == nullptr) {
                std::cerr << "test script failed: " << (error != nullptr ? error->message : "?") << std::endl;
                if (error != nullptr) g_error_free(error);
                return;
            }
            char* json = jsc_value_to_json(value, 0);
            std::cerr << "test script result: " << (json != nullptr ? json : "undefined") << std::endl;
            g_free(json);
            g_object_unref(value);
        },
        nullptr);
}

gboolean GtkShell::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer) {
    if (error != nullptr && g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED)) return FALSE;
    if (error != nullptr && g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) return FALSE;
    std::cerr << "The page " << (uri != nullptr ? uri : "") << " could not be loaded: "
              << (error != nullptr ? error->message : "unknown error") << std::endl;
    return FALSE;
}

}  // namespace shell

int run_window_shell(int argc, char** argv, bool restarted) {
    // The test seam's script is for this process only, never for one it starts.
    std::string test_script;
    if (const char* s = std::getenv("TOVRIN_TEST_SCRIPT")) {
        test_script = s;
        unsetenv("TOVRIN_TEST_SCRIPT");
    }

    // 1. The single-instance guard, before any window is built or any data is read. It is kept
    // in both data folders, so that every start on the same data meets it whatever its
    // environment; a start that hands over only reads the lock files.
    std::vector<std::filesystem::path> folders;
    try {
        folders.push_back(resolve_data_dir());
        folders.push_back(resolve_local_data_dir());
    } catch (const std::exception&) {
        // A folder that cannot be resolved holds no data: the start-up sequence reports why.
    }
    auto guard = std::make_unique<InstanceGuard>(folders);
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    std::error_code ec;
    std::string cwd = std::filesystem::current_path(ec).string();
    // A restarted process may meet its predecessor still ending: it gives it time to let go.
    const auto patience = restarted ? std::chrono::milliseconds(10'000) : std::chrono::milliseconds(3'000);
    // A start that must not run is told so like any other start that fails, once the display is
    // open: a start from the desktop's menu has nobody reading its standard error.
    std::optional<std::string> refusal;
    switch (guard->acquire(args, cwd, patience)) {
        case InstanceGuard::Outcome::Primary:
            break;
        case InstanceGuard::Outcome::HandedOver:
            return 0;
        case InstanceGuard::Outcome::NoAnswer:
            refusal = fmt::format("another Tovrin program is using the data in {} but does not answer. Switch to its "
                                  "window, or end that program, and start Tovrin again.",
                                  guard->error_folder().string());
            break;
        case InstanceGuard::Outcome::Unusable:
            refusal = guard->error();
            break;
    }
    std::optional<std::filesystem::path> refusal_folder;
    if (refusal) {
        if (!guard->error_folder().empty()) refusal_folder = guard->error_folder();
        guard.reset();  // nothing of the guard is held while the user reads why
    }

    startup_mark("instance guard acquired");
    // The page's files are ready by the time its web process asks for them.
    warm_embedded_files();
    // Without a GPU the window draws without OpenGL: GTK then does not load the emulated one
    // while it opens the display. Programs this one starts keep the user's own setting.
    const bool gpu = shell::gpu_device_present();
    const bool gl_was_set = std::getenv("GDK_GL") != nullptr;
    if (!gpu && !gl_was_set) setenv("GDK_GL", "disable", 1);
    const bool display_opened = gtk_init_check(&argc, &argv);
    if (!gpu && !gl_was_set) unsetenv("GDK_GL");
    if (!display_opened && refusal) {
        report_startup_failure(nullptr, *refusal, refusal_folder);
        return 1;
    }
    if (!display_opened) fail_to_run("cannot open the display");
    startup_mark("gtk initialised");
    shell::keep_held_keys_to_one_press();
    if (refusal) {
        // Running beside another instance could lose data: refuse, and say what to do.
        shell::GtkStartupReporter reporter;
        report_startup_failure(&reporter, *refusal, refusal_folder);
        return 1;
    }
    auto* shell = new shell::GtkShell(std::move(guard), std::move(test_script), gpu);
    shell->run();
}

#endif

}  // namespace tovrin
