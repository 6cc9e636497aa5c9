// Native dialogs: the dialog plugin's open, save and message dialogs (all asynchronous: they
// answer from their response signal, never from a nested main loop), the page's alert and
// confirm, and the fatal start-up dialog.
#if TOVRIN_HAVE_WINDOW
#include <filesystem>
#include <string>
#include <vector>

#include "app/shell_plugins.hpp"
#include "shell/gtk_shell.hpp"

namespace tovrin::shell {

namespace fs = std::filesystem;

namespace {

// A missing key and a value of another type both read as an empty string, so callers have one case
// to test.
std::string opt_text(const Json& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Only a JSON true counts: a missing key, the number 1 or the text "true" all give false.
bool opt_bool(const Json& o, const char* key) {
    auto it = o.find(key);
    return it != o.end() && it->is_boolean() && it->get<bool>();
}

// Filters: [{ "name": "PDF", "extensions": ["pdf"] }]; an extension matches in any letter case.
void add_filters(GtkFileChooser* chooser, const Json& options) {
    auto it = options.find("filters");
    if (it == options.end() || !it->is_array()) return;
    for (const auto& f : *it) {
        // Entries of the wrong type are passed over one by one, so a malformed filter or extension
        // does not cost the page the others.
        if (!f.is_object()) continue;
        GtkFileFilter* filter = gtk_file_filter_new();
        gtk_file_filter_set_name(filter, opt_text(f, "name").c_str());
        if (auto ext = f.find("extensions"); ext != f.end() && ext->is_array()) {
            for (const auto& e : *ext) {
                if (!e.is_string()) continue;
                // Builds a glob with both cases of each letter: "pdf" becomes "*.[pP][dD][fF]" and
                // "mp3" becomes "*.[mM][pP]3". The extension "*" stays a bare "*", without a dot,
                // so it also matches names that have no extension.
                std::string pattern = "*";
                const std::string x = e.get<std::string>();
                if (x != "*") {
                    pattern += ".";
                    for (char c : x) {
                        // The ASCII functions ignore the locale and return bytes above 127
                        // unchanged, so a multi-byte UTF-8 character takes the else branch and is
                        // copied whole.
                        const char lo = static_cast<char>(g_ascii_tolower(c)), up = static_cast<char>(g_ascii_toupper(c));
                        if (lo != up) {
                            pattern += '[';
                            pattern += lo;
                            pattern += up;
                            pattern += ']';
                        } else {
                            pattern += c;
                        }
                    }
                }
                gtk_file_filter_add_pattern(filter, pattern.c_str());
            }
        }
        // The new filter has a floating reference, which the chooser takes over; it is not
        // released here.
        gtk_file_chooser_add_filter(chooser, filter);
    }
}

// What one chooser needs between show_chooser and its response. It lives on the heap because
// show_chooser returns while the dialog is still open, and on_chooser_response deletes it.
struct ChooserRun {
    GtkFileChooserNative* dialog;
    PageReplyPtr reply;
    bool multiple;
};

// Answers the page with null when the user cancels, with an array for a multiple choice (even of
// one file), and otherwise with a single path string.
void on_chooser_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    auto* run = static_cast<ChooserRun*>(data);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    Json answer = nullptr;
    if (response == GTK_RESPONSE_ACCEPT) {
        if (run->multiple) {
            answer = Json::array();
            GSList* names = gtk_file_chooser_get_filenames(chooser);
            for (GSList* n = names; n != nullptr; n = n->next) {
                // The JSON value copies the text, so each name can be freed at once; g_slist_free
                // below releases only the list's links.
                answer.push_back(static_cast<char*>(n->data));
                g_free(n->data);
            }
            g_slist_free(names);
        } else if (char* name = gtk_file_chooser_get_filename(chooser)) {
            answer = name;
            g_free(name);
        }
    }
    run->reply->json(to_json_text(answer));
    // A native dialog is not owned by the toolkit as a window is: this is the reference from
    // gtk_file_chooser_native_new, held by the run until now. Deleting the run then lets go of its
    // share of the reply.
    g_object_unref(run->dialog);
    delete run;
}

void show_chooser(GtkWindow* parent, const Json& options, PageReplyPtr reply, bool save) {
    // A save dialog names one file, so "directory" and "multiple" are read only when opening.
    const bool directory = !save && opt_bool(options, "directory");
    const bool multiple = !save && opt_bool(options, "multiple");
    const GtkFileChooserAction action = save        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                        : directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
    std::string title = opt_text(options, "title");
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(title.empty() ? nullptr : title.c_str(), parent, action,
                                    save ? "_Save" : (directory ? "_Select" : "_Open"), "_Cancel");
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_file_chooser_set_select_multiple(chooser, multiple);
    if (save) gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    add_filters(chooser, options);

    const std::string default_path = opt_text(options, "defaultPath");
    if (!default_path.empty()) {
        fs::path p(default_path);
        // With an error code the file system checks do not throw: a path that cannot be examined
        // reads as absent, and the dialog still opens.
        std::error_code ec;
        if (fs::is_directory(p, ec)) {
            gtk_file_chooser_set_current_folder(chooser, p.c_str());
        } else if (save) {
            // For saving, the file need not exist. "/data/out.pdf" opens the folder /data, if
            // there is one, and proposes the name "out.pdf"; a bare "out.pdf" has no parent path
            // and sets only the name.
            if (p.has_parent_path() && fs::is_directory(p.parent_path(), ec)) {
                gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
            }
            gtk_file_chooser_set_current_name(chooser, p.filename().c_str());
        } else if (fs::exists(p, ec)) {
            // Selects the existing file itself; when it is gone, the branch below still opens the
            // folder it was in.
            gtk_file_chooser_set_filename(chooser, p.c_str());
        } else if (p.has_parent_path() && fs::is_directory(p.parent_path(), ec)) {
            gtk_file_chooser_set_current_folder(chooser, p.parent_path().c_str());
        }
    }
    // From here the run owns the dialog's reference and the reply. The handler is connected before
    // the dialog is shown, so no response can be missed.
    auto* run = new ChooserRun{dialog, std::move(reply), multiple};
    g_signal_connect(dialog, "response", G_CALLBACK(on_chooser_response), run);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// Info shares the return after the switch, which also gives a result for a value outside the
// listed kinds.
GtkMessageType gtk_kind(MessageKind kind) {
    switch (kind) {
        case MessageKind::Warning:
            return GTK_MESSAGE_WARNING;
        case MessageKind::Error:
            return GTK_MESSAGE_ERROR;
        case MessageKind::Info:
            break;
    }
    return GTK_MESSAGE_INFO;
}

// Kept until the response arrives, because the response is only an index into these button labels.
struct MessageRun {
    PageReplyPtr reply;
    MessageButtons buttons;
};

}  // namespace

void show_open_dialog(GtkWindow* parent, const Json& options, PageReplyPtr reply) {
    show_chooser(parent, options, std::move(reply), false);
}

void show_save_dialog(GtkWindow* parent, const Json& options, PageReplyPtr reply) {
    show_chooser(parent, options, std::move(reply), true);
}

// Shows the message with the page's own button labels and returns; the page later receives the
// label of the chosen button as a JSON string.
void show_message_dialog(GtkWindow* parent, const Json& args, PageReplyPtr reply) {
    // Gives a pointer into args, or null for an absent key, so that the functions reading
    // "buttons" and "kind" can tell absent from present.
    auto find = [&](const char* key) -> const Json* {
        auto it = args.find(key);
        return it == args.end() ? nullptr : &*it;
    };
    const std::string message = opt_text(args, "message");
    const std::string title = opt_text(args, "title");
    auto* run = new MessageRun{std::move(reply), message_buttons(find("buttons"))};
    // The message is an argument of "%s" and not the format itself, so a percent sign in it is
    // shown as written. The dialog starts without buttons because they are added below.
    GtkWidget* dialog = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               gtk_kind(message_kind(find("kind"))), GTK_BUTTONS_NONE, "%s",
                                               message.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.empty() ? "Tovrin" : title.c_str());
    for (std::size_t i = 0; i < run->buttons.labels.size(); ++i) {
        // The label's index is the response id. GTK's own ids, such as the one for closing the
        // dialog, are negative and cannot collide with it.
        gtk_dialog_add_button(GTK_DIALOG(dialog), run->buttons.labels[i].c_str(), static_cast<gint>(i));
    }
    // Response 0 is the first label, so Enter chooses that button.
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), 0);
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                         auto* r = static_cast<MessageRun*>(data);
                         // With the labels "Yes" and "No", response 1 answers "No"; closing the
                         // dialog gives a negative id, which fails the range test and answers with
                         // the dismissed label.
                         std::string label = response >= 0 && static_cast<std::size_t>(response) < r->buttons.labels.size()
                                                 ? r->buttons.labels[static_cast<std::size_t>(response)]
                                                 : r->buttons.dismissed;
                         r->reply->json(to_json_text(Json(label)));
                         delete r;
                         gtk_widget_destroy(GTK_WIDGET(d));
                     }),
                     run);
    gtk_widget_show(dialog);
}

// Returning FALSE leaves the other dialog types, such as a prompt, to WebKit's default handling;
// TRUE says that the dialog is answered here, later.
gboolean show_script_dialog(GtkWindow* parent, WebKitScriptDialog* script_dialog) {
    const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(script_dialog);
    if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
    // The extra reference keeps the script dialog alive after the signal handler returns; the
    // response handler below releases it.
    webkit_script_dialog_ref(script_dialog);
    const bool confirm = type == WEBKIT_SCRIPT_DIALOG_CONFIRM;
    GtkWidget* dialog = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                               confirm ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
                                               confirm ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
                                               webkit_script_dialog_get_message(script_dialog));
    gtk_window_set_title(GTK_WINDOW(dialog), "Tovrin");
    g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog* d, gint response, gpointer data) {
                         auto* sd = static_cast<WebKitScriptDialog*>(data);
                         if (webkit_script_dialog_get_dialog_type(sd) == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
                             // Only OK confirms: Cancel and closing the dialog both give the page
                             // false.
                             webkit_script_dialog_confirm_set_confirmed(sd, response == GTK_RESPONSE_OK);
                         }
                         // Closing lets the page's waiting script go on, so the answer must be set
                         // before it.
                         webkit_script_dialog_close(sd);
                         webkit_script_dialog_unref(sd);
                         gtk_widget_destroy(GTK_WIDGET(d));
                     }),
                     script_dialog);
    gtk_widget_show(dialog);
    return TRUE;
}

void GtkStartupReporter::show_fatal(const std::string& title, const std::string& text) {
    GtkWidget* dialog =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", text.c_str());
    gtk_window_set_title(GTK_WINDOW(dialog), title.c_str());
    gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    gtk_dialog_run(GTK_DIALOG(dialog));  // no event loop runs yet: this one waits for the user
    // gtk_dialog_run returns on any response but leaves the dialog in existence.
    gtk_widget_destroy(dialog);
}

}  // namespace tovrin::shell
#endif
