/*
 * Exercises the rules that stand between plugin commands and the desktop: which command names are
 * known, which URLs and paths may be opened, which buttons a message box gets, and how dialogs are
 * answered without a screen. The first four tests call the rule functions directly. The last
 * passes a DialogAnswerQueue and a RecordingOpener to answer_plugin_headless, where dialog
 * commands consume queued answers and an accepted URL ends up in the recorder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "app/shell_plugins.hpp"
#include "support/temp_home.hpp"
#include "support/test_app.hpp"

namespace tovrin {
namespace {

namespace fs = std::filesystem;

TEST(ShellPlugins, OnlyGrantedPluginCommandsAreKnown) {
    EXPECT_EQ(find_plugin_command("plugin:dialog|open"), PluginCommand::DialogOpen);
    EXPECT_EQ(find_plugin_command("plugin:dialog|save"), PluginCommand::DialogSave);
    EXPECT_EQ(find_plugin_command("plugin:dialog|message"), PluginCommand::DialogMessage);
    EXPECT_EQ(find_plugin_command("plugin:opener|open_url"), PluginCommand::OpenerOpenUrl);
    EXPECT_FALSE(find_plugin_command("plugin:dialog|ask2"));
    EXPECT_FALSE(find_plugin_command("plugin:fs|read_file"));
    // Names are matched with case, so a capital D is enough to make a granted command unknown.
    EXPECT_FALSE(find_plugin_command("plugin:Dialog|open"));
    EXPECT_EQ(acl_refusal("plugin:fs|read_file"), "Command plugin:fs|read_file not allowed by ACL");
    // This asks only about the form of the name: plugin:x counts as a plugin command, while
    // get_settings, without the prefix, does not.
    EXPECT_TRUE(is_plugin_command("plugin:x"));
    EXPECT_FALSE(is_plugin_command("get_settings"));
}

TEST(ShellPlugins, OpenerUrlAllowList) {
    // The scheme is compared without regard to case, as the last entry shows.
    for (const char* ok : {"https://erp.example.com/app/sales-invoice/SINV-1", "http://localhost:8000/",
                           "mailto:accounts@example.com", "tel:+919800000000", "HTTPS://EXAMPLE.COM"}) {
        EXPECT_TRUE(opener_url_allowed(ok)) << ok;
    }
    for (const char* refused : {"file:///etc/passwd", "javascript:alert(1)", "ftp://x", "https:", "https://",
                                "http:/x", "", "tovrin://localhost/index.html", "smb://host/share"}) {
        EXPECT_FALSE(opener_url_allowed(refused)) << refused;
    }
}

TEST(ShellPlugins, OpenerPathsStayInsideTheScopes) {
    test::TempDir dir;
    fs::path home = dir / "home";
    fs::create_directories(home / "Documents");
    fs::create_directories(dir / "outside");
    // The link lies under home but leads to outside, so comparing the path's text alone would
    // accept link-out/x.pdf.
    fs::create_symlink(dir / "outside", home / "link-out");
    std::vector<fs::path> scopes{home / "Documents", home};

    // Neither this file nor the "new folder" below exists on disk, so the check has to work for
    // paths whose last parts are missing.
    EXPECT_TRUE(opener_path_allowed(home / "Documents" / "inv.pdf", scopes));
    EXPECT_TRUE(opener_path_allowed(home / "new folder" / "x.csv", scopes));
    EXPECT_FALSE(opener_path_allowed(dir / "outside" / "x.pdf", scopes));
    // As text this path starts with home, yet it leaves home once ".." is resolved.
    EXPECT_FALSE(opener_path_allowed(home / ".." / "outside" / "x.pdf", scopes));
    EXPECT_FALSE(opener_path_allowed(home / "link-out" / "x.pdf", scopes)) << "a link must not lead out";
    EXPECT_FALSE(opener_path_allowed("relative/x.pdf", scopes));
    EXPECT_FALSE(opener_path_allowed("", scopes));
    // Scopes are matched by whole path components: "home-other" starts with the letters of "home"
    // but is a different folder.
    EXPECT_FALSE(opener_path_allowed(dir / "home-other" / "x", scopes)) << "a sibling with the same prefix";
}

TEST(ShellPlugins, MessageButtons) {
    struct Case {
        const char* json;
        std::vector<std::string> labels;
        std::string dismissed;
    };
    // In each row the dismissed label equals the last button, for example Keep for Delete and
    // Keep.
    const Case cases[] = {
        {"null", {"Ok"}, "Ok"},
        {"\"Ok\"", {"Ok"}, "Ok"},
        {"\"OkCancel\"", {"Ok", "Cancel"}, "Cancel"},
        {"\"YesNo\"", {"Yes", "No"}, "No"},
        {"\"YesNoCancel\"", {"Yes", "No", "Cancel"}, "Cancel"},
        {R"({"OkCustom":"Got it"})", {"Got it"}, "Got it"},
        {R"({"OkCancelCustom":["Delete","Keep"]})", {"Delete", "Keep"}, "Keep"},
        {R"({"YesNoCancelCustom":["Save","Discard","Back"]})", {"Save", "Discard", "Back"}, "Back"},
    };
    for (const auto& c : cases) {
        Json v = parse_json_strict(c.json);
        MessageButtons b = message_buttons(&v);
        EXPECT_EQ(b.labels, c.labels) << c.json;
        EXPECT_EQ(b.dismissed, c.dismissed) << c.json;
    }
    // A null pointer gives the same single Ok button as the JSON null in the table.
    EXPECT_EQ(message_buttons(nullptr).labels, std::vector<std::string>{"Ok"});
    Json warning = "warning";
    EXPECT_EQ(message_kind(&warning), MessageKind::Warning);
    EXPECT_EQ(message_kind(nullptr), MessageKind::Info);
}

TEST(ShellPlugins, HeadlessAnswersComeFromTheQueueInOrder) {
    DialogAnswerQueue q;
    test::RecordingOpener opener;
    q.push("/home/a/x.pdf");
    // A queued null is an answer in its own right, returned by the open call below; an empty queue
    // throws instead.
    q.push(nullptr);
    q.push("Keep");
    EXPECT_EQ(answer_plugin_headless("plugin:dialog|save", Json::object(), q, opener), "/home/a/x.pdf");
    EXPECT_EQ(answer_plugin_headless("plugin:dialog|open", Json::object(), q, opener), nullptr);
    EXPECT_EQ(answer_plugin_headless("plugin:dialog|message", Json{{"message", "?"}}, q, opener), "Keep");
    try {
        answer_plugin_headless("plugin:dialog|open", Json::object(), q, opener);
        FAIL() << "an empty queue must fail";
    } catch (const AppError& e) {
        EXPECT_STREQ(e.what(), "No dialog answer is queued for plugin:dialog|open");
    }
    // The queue is already empty at this point, so success here shows that opening a URL needs no
    // queued answer.
    EXPECT_EQ(answer_plugin_headless("plugin:opener|open_url", Json{{"url", "https://example.com/x"}}, q, opener),
              nullptr);
    EXPECT_EQ(opener.calls, std::vector<std::string>{"url https://example.com/x"});
    EXPECT_THROW(answer_plugin_headless("plugin:opener|open_url", Json{{"url", "file:///etc/passwd"}}, q, opener),
                 AppError);
    EXPECT_THROW(answer_plugin_headless("plugin:shell|execute", Json::object(), q, opener), AppError);
    // The count is still one, so the refused file URL threw without reaching the opener.
    EXPECT_EQ(opener.calls.size(), 1u);
}

}  // namespace
}  // namespace tovrin
