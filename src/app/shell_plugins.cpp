/*
 * Decides which page commands are granted and which targets the opener may receive, and answers
 * those commands without a window. A command name first passes the table of granted names; dialog
 * commands then take a queued answer, while opener commands have their URL or path checked before
 * the opener sees it. Path checks compare resolved paths with folders derived from HOME and
 * user-dirs.dirs, read anew for each command. The queue is the only state kept between calls, and
 * it must be filled before a dialog command is answered.
 */
#include "app/shell_plugins.hpp"

#include <array>
#include <cstdlib>
#include <fstream>
#include <utility>

#include <fmt/format.h>

#include "util/app_error.hpp"
#include "util/text.hpp"

namespace tovrin {

namespace fs = std::filesystem;

std::optional<PluginCommand> find_plugin_command(std::string_view name) {
    static constexpr std::array<std::pair<std::string_view, PluginCommand>, 6> granted{{
        {"plugin:dialog|open", PluginCommand::DialogOpen},
        {"plugin:dialog|save", PluginCommand::DialogSave},
        {"plugin:dialog|message", PluginCommand::DialogMessage},
        {"plugin:opener|open_url", PluginCommand::OpenerOpenUrl},
        {"plugin:opener|open_path", PluginCommand::OpenerOpenPath},
        {"plugin:opener|reveal_item_in_dir", PluginCommand::OpenerRevealItemInDir},
    }};
    // The whole name must match, case included; a name that merely starts with "plugin:" is not
    // enough.
    for (const auto& [n, c] : granted) {
        if (n == name) return c;
    }
    return std::nullopt;
}

std::string acl_refusal(std::string_view name) { return fmt::format("Command {} not allowed by ACL", name); }

bool opener_url_allowed(std::string_view url) {
    auto colon = url.find(':');
    if (colon == std::string_view::npos) return false;
    std::string scheme = to_lower_ascii(url.substr(0, colon));
    std::string_view rest = url.substr(colon + 1);
    if (scheme == "mailto" || scheme == "tel") return true;
    if (scheme == "http" || scheme == "https") return rest.substr(0, 2) == "//" && rest.size() > 2;
    return false;
}

namespace {

// One entry of $XDG_CONFIG_HOME/user-dirs.dirs, e.g. XDG_DOCUMENTS_DIR="$HOME/Documents".
std::optional<fs::path> user_dir(const fs::path& home, std::string_view key) {
    // An unset or empty XDG_CONFIG_HOME means ~/.config. A missing file simply yields no lines, so
    // the caller uses its fallback folder.
    const char* cfg = std::getenv("XDG_CONFIG_HOME");
    fs::path file = (cfg != nullptr && *cfg != '\0' ? fs::path(cfg) : home / ".config") / "user-dirs.dirs";
    std::ifstream in(file);
    std::string line;
    const std::string prefix = std::string(key) + "=\"";
    while (std::getline(in, line)) {
        // The prefix ends with the opening quote, so the length test ensures that the last
        // character is a separate closing quote. Without it, a line ending right after the opening
        // quote would make the length below wrap around.
        if (line.rfind(prefix, 0) != 0 || line.size() < prefix.size() + 1 || line.back() != '"') continue;
        std::string value = line.substr(prefix.size(), line.size() - prefix.size() - 1);
        // "$HOME/Documents" leaves "/Documents"; relative_path drops the leading slash, because
        // joining an absolute path would replace home instead of extending it.
        if (value.rfind("$HOME", 0) == 0) return home / fs::path(value.substr(5)).relative_path();
        // A relative value is passed over, and the search goes on to later lines.
        if (fs::path(value).is_absolute()) return fs::path(value);
    }
    return std::nullopt;
}

// Compares whole path components, not characters, so "/data/ab" is not inside "/data/a". A folder
// counts as inside itself.
bool is_inside(const fs::path& path, const fs::path& folder) {
    auto p = path.begin();
    for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
        if (f->empty()) continue;  // a trailing separator
        if (p == path.end() || *p != *f) return false;
    }
    return true;
}

}  // namespace

std::vector<fs::path> opener_path_scopes() {
    std::vector<fs::path> scopes;
    const char* home_env = std::getenv("HOME");
    // With no usable HOME the list stays empty, and opener_path_allowed then refuses every path.
    if (home_env == nullptr || *home_env == '\0' || !fs::path(home_env).is_absolute()) return scopes;
    fs::path home(home_env);
    for (auto [key, fallback] : std::array<std::pair<std::string_view, const char*>, 3>{
             {{"XDG_DOCUMENTS_DIR", "Documents"}, {"XDG_DOWNLOAD_DIR", "Downloads"}, {"XDG_DESKTOP_DIR", "Desktop"}}}) {
        // These folders are listed besides home because user-dirs.dirs may place them outside it,
        // for instance on another disk.
        scopes.push_back(user_dir(home, key).value_or(home / fallback));
    }
    scopes.push_back(home);
    return scopes;
}

std::optional<fs::path> opener_path_allowed(const fs::path& path, const std::vector<fs::path>& scopes) {
    if (path.empty() || !path.is_absolute()) return std::nullopt;
    std::error_code ec;
    // Links and ".." are resolved before the comparison, so a link inside a scope that points
    // outside it is judged by its target. The weak form also accepts a path whose last parts do
    // not exist.
    fs::path resolved = fs::weakly_canonical(path, ec);
    if (ec) return std::nullopt;
    for (const auto& scope : scopes) {
        fs::path s = fs::weakly_canonical(scope, ec);
        // A scope that cannot be resolved is skipped; the others still count.
        if (ec) continue;
        // The root folder itself is refused even when a scope resolves to it. The resolved path is
        // returned so that callers open exactly what was checked.
        if (is_inside(resolved, s) && resolved != s.root_path()) return resolved;
    }
    return std::nullopt;
}

MessageButtons message_buttons(const Json* buttons) {
    // Gives an empty string for a missing or non-string entry, which the custom forms below
    // replace with the standard label.
    auto text_at = [](const Json& v, std::size_t i) {
        return v.is_array() && i < v.size() && v[i].is_string() ? v[i].get<std::string>() : std::string();
    };
    if (buttons == nullptr || buttons->is_null()) return {{"Ok"}, "Ok"};
    if (buttons->is_string()) {
        const std::string s = buttons->get<std::string>();
        if (s == "OkCancel") return {{"Ok", "Cancel"}, "Cancel"};
        if (s == "YesNo") return {{"Yes", "No"}, "No"};
        if (s == "YesNoCancel") return {{"Yes", "No", "Cancel"}, "Cancel"};
        return {{"Ok"}, "Ok"};
    }
    if (buttons->is_object()) {
        if (auto it = buttons->find("OkCustom"); it != buttons->end() && it->is_string()) {
            return {{it->get<std::string>()}, it->get<std::string>()};
        }
        if (auto it = buttons->find("OkCancelCustom"); it != buttons->end()) {
            std::string ok = text_at(*it, 0), cancel = text_at(*it, 1);
            // The dismissed answer must equal the cancel label shown: ["Keep"] gives the buttons
            // "Keep" and "Cancel", and closing the dialog answers "Cancel".
            return {{ok.empty() ? "Ok" : ok, cancel.empty() ? "Cancel" : cancel}, cancel.empty() ? "Cancel" : cancel};
        }
        if (auto it = buttons->find("YesNoCancelCustom"); it != buttons->end()) {
            std::string yes = text_at(*it, 0), no = text_at(*it, 1), cancel = text_at(*it, 2);
            if (yes.empty()) yes = "Yes";
            if (no.empty()) no = "No";
            if (cancel.empty()) cancel = "Cancel";
            return {{yes, no, cancel}, cancel};
        }
    }
    return {{"Ok"}, "Ok"};
}

// A missing, non-string or unknown kind falls back to Info.
MessageKind message_kind(const Json* kind) {
    if (kind != nullptr && kind->is_string()) {
        const std::string k = kind->get<std::string>();
        if (k == "warning") return MessageKind::Warning;
        if (k == "error") return MessageKind::Error;
    }
    return MessageKind::Info;
}

void DialogAnswerQueue::push(Json answer) {
    std::lock_guard<std::mutex> g(m_);
    answers_.push_back(std::move(answer));
}

Json DialogAnswerQueue::pop(std::string_view command) {
    // The emptiness test and the removal share one lock, so two callers cannot take the same
    // answer.
    std::lock_guard<std::mutex> g(m_);
    if (answers_.empty()) fail("No dialog answer is queued for {}", command);
    Json a = std::move(answers_.front());
    answers_.pop_front();
    return a;
}

void DialogAnswerQueue::clear() {
    std::lock_guard<std::mutex> g(m_);
    answers_.clear();
}

// Refuses names outside the granted table before looking at any argument. Dialog commands return
// the queued answer unchanged; opener commands return null on success, and a missing argument or
// refused target throws before that target reaches the opener.
Json answer_plugin_headless(std::string_view name, const Json& args, DialogAnswerQueue& dialogs, Opener& opener) {
    auto command = find_plugin_command(name);
    if (!command) throw AppError(acl_refusal(name));
    auto text_arg = [&](const char* key) -> std::string {
        auto it = args.find(key);
        if (it == args.end() || !it->is_string()) {
            fail("invalid args `{}` for command `{}`: command {} missing required key {}", key, name, name, key);
        }
        return it->get<std::string>();
    };
    switch (*command) {
        case PluginCommand::DialogOpen:
        case PluginCommand::DialogSave:
        case PluginCommand::DialogMessage:
            return dialogs.pop(name);
        case PluginCommand::OpenerOpenUrl: {
            std::string url = text_arg("url");
            if (!opener_url_allowed(url)) fail("Not allowed to open url {}", url);
            opener.open_url(url);
            return nullptr;
        }
        case PluginCommand::OpenerOpenPath: {
            std::string path = text_arg("path");
            auto allowed = opener_path_allowed(path, opener_path_scopes());
            if (!allowed) fail("Not allowed to open path {}", path);
            // Passes on the resolved path, not the page's text, so the target opened is the one
            // that was checked.
            opener.open_path(*allowed);
            return nullptr;
        }
        case PluginCommand::OpenerRevealItemInDir: {
            std::vector<std::string> paths;
            // An array under "paths" takes precedence; its non-string entries are skipped, and an
            // empty array reveals nothing yet succeeds. Otherwise a single "path" is required.
            if (auto it = args.find("paths"); it != args.end() && it->is_array()) {
                for (const auto& p : *it) {
                    if (p.is_string()) paths.push_back(p.get<std::string>());
                }
            } else {
                paths.push_back(text_arg("path"));
            }
            auto scopes = opener_path_scopes();
            // Each path is checked just before it is revealed, so a refused one ends the command
            // after earlier ones have already been shown.
            for (const auto& p : paths) {
                auto allowed = opener_path_allowed(p, scopes);
                if (!allowed) fail("Not allowed to open path {}", p);
                opener.reveal_path(*allowed);
            }
            return nullptr;
        }
    }
    return nullptr;
}

}  // namespace tovrin
