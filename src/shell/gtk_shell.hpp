#pragma once
// The window layer on GTK 3 and WebKitGTK 4.1: one window with a web view that shows the
// built-in front end at tovrin://localhost/index.html and reaches the core through the
// tovrin://localhost/ipc/<name> requests of its page.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "util/desktop_opener.hpp"
#include "commands/command_layer.hpp"
#include "app/instance_guard.hpp"
#include "commands/shell_services.hpp"
#include "app/startup.hpp"
#include "app/window_geometry.hpp"

namespace tovrin::shell {

// Runs `fn` on the main loop's thread at its next turn (callable from any thread).
void run_on_main(std::function<void()> fn);

// The answer channel of one page request; finishing it on the main thread.
class PageReply {
public:
    explicit PageReply(WebKitURISchemeRequest* request);  // takes a reference
    ~PageReply();
    PageReply(const PageReply&) = delete;
    PageReply& operator=(const PageReply&) = delete;

    void json(std::string text);
    void bytes(std::string bytes, const char* content_type);
    // Bytes that live until the process ends (the built-in files): answered without a copy.
    void lasting_bytes(const std::string& bytes, const char* content_type);
    void error(std::string text, unsigned status = 400);
    void reply(CommandReply r);

private:
    // The body's storage goes to the page as it is (answers of megabytes are not copied).
    void finish(unsigned status, const char* reason, std::string body, const char* content_type);
    void finish(unsigned status, const char* reason, GBytes* body, const char* content_type);  // takes `body`
    WebKitURISchemeRequest* request_;
    bool done_ = false;
};
using PageReplyPtr = std::shared_ptr<PageReply>;

class GtkStartupReporter : public StartupReporter {
public:
    void show_fatal(const std::string& title, const std::string& text) override;
};

class GtkShell : public ShellServices {
public:
    // `gpu`: whether the page may draw with the graphics hardware.
    GtkShell(std::unique_ptr<InstanceGuard> guard, std::string test_script, bool gpu);
    ~GtkShell() override;

    // Start-up sequence, window, page and event loop; never returns (the process ends).
    [[noreturn]] void run();

    // ShellServices
    void exit_app(int code) override;
    Opener& opener() override { return opener_; }
    std::string start_successor(const ProcessLaunch& launch) override;

    // Called for every tovrin:// request of the web view.
    void handle_scheme_request(WebKitURISchemeRequest* request);

    GtkWindow* window() const { return GTK_WINDOW(window_); }

private:
    void build_window();
    void restore_geometry();
    void remember_geometry();
    void save_geometry();
    void focus_main_window();
    [[noreturn]] void end_process(int code);

    bool request_from_our_page(WebKitURISchemeRequest* request) const;
    void serve_file(WebKitURISchemeRequest* request, const std::string& path);
    void handle_ipc(WebKitURISchemeRequest* request, const std::string& name);
    void handle_plugin(const std::string& name, const Json& args, PageReplyPtr reply);

    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
    static gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog*, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);
    static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer self);
    static gboolean on_configure(GtkWidget*, GdkEventConfigure*, gpointer self);
    static gboolean on_window_state(GtkWidget*, GdkEventWindowState*, gpointer self);
    static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
    static void on_view_close(WebKitWebView*, gpointer self);
    void close_window();

    std::unique_ptr<InstanceGuard> guard_;
    std::string test_script_;
    bool gpu_ = true;
    std::shared_ptr<AppState> state_;
    std::unique_ptr<Dispatcher> dispatcher_;
    DesktopOpener opener_;
    GtkWidget* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    WindowGeometry geometry_;
    std::filesystem::path state_file_;
    bool page_loaded_once_ = false;
    bool ending_ = false;
    // Closing goes through the page first (its before-unload confirmation); once the page agrees,
    // or did not answer a first request, the window closes.
    bool page_agreed_to_close_ = false;
    gint64 close_asked_at_us_ = 0;
};

// Native dialogs of the dialog plugin; each answers through `reply` when the user is done.
void show_open_dialog(GtkWindow* parent, const Json& options, PageReplyPtr reply);
void show_save_dialog(GtkWindow* parent, const Json& options, PageReplyPtr reply);
void show_message_dialog(GtkWindow* parent, const Json& args, PageReplyPtr reply);
// The page's alert and confirm as native dialogs (the script-dialog signal).
gboolean show_script_dialog(GtkWindow* parent, WebKitScriptDialog* dialog);

// From now on a held key is one press in every window of the program: a key that is down when a
// dialog takes the keyboard answers nothing in it until it is released, nor does one pressed in a
// dialog that has closed answer the page (app/held_keys.hpp). Called once, after the
// display is open and before any window is shown.
void keep_held_keys_to_one_press();

}  // namespace tovrin::shell
