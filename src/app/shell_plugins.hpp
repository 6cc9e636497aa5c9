#pragma once
// The shell's own page-side commands ("plugin:dialog|open" ...): which of them the window may
// call, the opener's allow-lists, and the message dialog's buttons. The window and the test
// host both answer these; only how a dialog is shown differs.
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/shell_services.hpp"
#include "util/strict_json.hpp"

namespace tovrin {

enum class PluginCommand {
    DialogOpen,             // "plugin:dialog|open"
    DialogSave,             // "plugin:dialog|save"
    DialogMessage,          // "plugin:dialog|message"
    OpenerOpenUrl,          // "plugin:opener|open_url"
    OpenerOpenPath,         // "plugin:opener|open_path"
    OpenerRevealItemInDir,  // "plugin:opener|reveal_item_in_dir"
};

inline bool is_plugin_command(std::string_view name) { return name.substr(0, 7) == "plugin:"; }

// The granted plugin command of that name; nothing for any other (refused with acl_refusal).
std::optional<PluginCommand> find_plugin_command(std::string_view name);
std::string acl_refusal(std::string_view name);  // "Command {} not allowed by ACL"

// URLs the opener may hand to the system: "mailto:*", "tel:*", "http://*", "https://*".
bool opener_url_allowed(std::string_view url);

// Folders under which the opener may open or reveal paths: documents, downloads, desktop and
// home ($XDG_*_DIR from user-dirs.dirs, else their usual places under HOME).
std::vector<std::filesystem::path> opener_path_scopes();
// The path made absolute and resolved (links followed), when it lies inside one of `scopes`.
std::optional<std::filesystem::path> opener_path_allowed(const std::filesystem::path& path,
                                                         const std::vector<std::filesystem::path>& scopes);

// The buttons of a message dialog, from the page's `buttons` value: "Ok", "OkCancel",
// "YesNo", "YesNoCancel", {"OkCustom": l}, {"OkCancelCustom": [ok, cancel]},
// {"YesNoCancelCustom": [yes, no, cancel]}; nothing means "Ok".
struct MessageButtons {
    std::vector<std::string> labels;  // in the order shown; the first is the default
    std::string dismissed;            // the answer when the dialog is closed without a button
};
MessageButtons message_buttons(const Json* buttons);

enum class MessageKind { Info, Warning, Error };
MessageKind message_kind(const Json* kind);

// Answers for the dialog commands under the test host, queued by the tests in order.
class DialogAnswerQueue {
public:
    void push(Json answer);
    // The next answer; fails with "No dialog answer is queued" when none is.
    Json pop(std::string_view command);
    void clear();

private:
    std::mutex m_;
    std::deque<Json> answers_;
};

// Answers a plugin command without a window (the test host): the dialogs take the next queued
// answer, the opener checks its allow-lists and hands the target to `opener`. Throws AppError
// with the command's error text ("Command {} not allowed by ACL" for names not granted).
Json answer_plugin_headless(std::string_view name, const Json& args, DialogAnswerQueue& dialogs, Opener& opener);

}  // namespace tovrin
