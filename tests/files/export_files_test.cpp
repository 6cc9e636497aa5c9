#include "files/export_files.hpp"

#include <gtest/gtest.h>

#include "support/test_app.hpp"
#include "util/desktop_opener.hpp"
#include "util/file_ops.hpp"
#include "util/text.hpp"

namespace tovrin {
namespace {

using test::TempDir;
using test::TestApp;

Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }

class ExportFilesTest : public ::testing::Test {
protected:
    CommandReply write(const std::string& encoded_path, const Bytes& body) {
        return app.call_raw("write_export_file", body, {{"x-path", encoded_path}});
    }
    std::string last_dir() { return app.ok("get_last_export_dir").get<std::string>(); }

    TempDir out;
    TestApp app;
};

TEST_F(ExportFilesTest, PathWithSpacesHashPercentAndNonAsciiRoundTrips) {
    EXPECT_EQ(last_dir(), "");
    std::string folder = (out.path() / "Exports 2026 #4 100% प्रति").string();
    std::string path = folder + "/चालान #12 (50% advance).pdf";
    std::string encoded = percent_encode(path);
    ASSERT_EQ(encoded.find(' '), std::string::npos);
    Bytes pdf = bytes_of("%PDF-1.7 exported");

    Json answer = app.ok(write(encoded, pdf));
    EXPECT_EQ(answer.get<std::string>(), path);
    EXPECT_EQ(read_file_bytes(path), pdf);
    EXPECT_EQ(last_dir(), folder);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    // Written again: replaced whole.
    Bytes shorter = bytes_of("%PDF-2");
    EXPECT_EQ(app.ok(write(encoded, shorter)).get<std::string>(), path);
    EXPECT_EQ(read_file_bytes(path), shorter);

    // A path sent without encoding arrives as it is; a literal "+" is no space.
    std::string plain = (out.path() / "a+b.csv").string();
    EXPECT_EQ(app.ok(write(plain, bytes_of("x,y\r\n"))).get<std::string>(), plain);
    EXPECT_EQ(last_dir(), out.path().string());
}

TEST_F(ExportFilesTest, CreatesMissingFolders) {
    std::string path = (out.path() / "a" / "b" / "c" / "ledger.json").string();
    app.ok(write(percent_encode(path), bytes_of("{}")));
    EXPECT_EQ(read_file_bytes(path), bytes_of("{}"));
    EXPECT_EQ(last_dir(), (out.path() / "a" / "b" / "c").string());
}

TEST_F(ExportFilesTest, Refusals) {
    Bytes body = bytes_of("data");
    std::string good = (out.path() / "x.csv").string();
    EXPECT_EQ(app.err(app.call("write_export_file", {{"path", good}})), "Expected a raw binary request body");
    EXPECT_EQ(app.err(app.call_raw("write_export_file", body, {})), "Missing x-path header");
    EXPECT_EQ(app.err(write("/tmp/%FF.csv", body)), "The path header is not valid UTF-8");
    EXPECT_EQ(app.err(write("%20%20%09", body)), "No file path given");
    EXPECT_EQ(app.err(write("", body)), "No file path given");
    EXPECT_EQ(app.err(write("invoice.pdf", body)), "The export path must be absolute");
    EXPECT_EQ(app.err(write("exports/invoice.pdf", body)), "The export path must be absolute");
    EXPECT_EQ(app.err(write(percent_encode(" " + good), body)), "The export path must be absolute");
    EXPECT_EQ(app.err(write(percent_encode("C:\\Exports\\invoice.pdf"), body)), "The export path must be absolute");
    std::string empty_target = (out.path() / "new" / "empty.csv").string();
    EXPECT_EQ(app.err(write(percent_encode(empty_target), {})), "Nothing to write: the file is empty");
    EXPECT_FALSE(std::filesystem::exists(out.path() / "new"));
    EXPECT_EQ(app.err(write(percent_encode((out.path() / "dir").string() + "/"), body)), "The path has no file name");

    // A folder that cannot be created.
    write_file_atomically(out.path() / "blocker", std::string("file"));
    std::string under = (out.path() / "blocker" / "sub" / "x.csv").string();
    std::string e = app.err(write(percent_encode(under), body));
    EXPECT_EQ(e.rfind("Could not create " + (out.path() / "blocker" / "sub").string() + ": ", 0), 0u) << e;

    // A failing write leaves the target as it was, no temporary file, and the folder unchanged.
    app.ok(write(percent_encode(good), body));
    std::string before = last_dir();
    set_file_fault_hook_for_tests([](std::string_view step, const fs::path&) {
        return step == "rename" ? std::make_error_code(std::errc::no_space_on_device) : std::error_code{};
    });
    std::string other = (out.path() / "other" / "y.csv").string();
    e = app.err(write(percent_encode(other), bytes_of("new")));
    set_file_fault_hook_for_tests(nullptr);
    EXPECT_EQ(e.rfind("Could not write " + other + ": ", 0), 0u) << e;
    EXPECT_FALSE(std::filesystem::exists(other));
    EXPECT_FALSE(std::filesystem::exists(other + ".tmp"));
    EXPECT_EQ(last_dir(), before);
}

TEST_F(ExportFilesTest, NeverReplacesTheApplicationsOwnFiles) {
    const fs::path data = app.dirs().data_dir;
    const fs::path local = app.dirs().local_data_dir;
    const Bytes db_before = read_file_bytes(data / "tovrin.db");
    fs::create_symlink(data / "tovrin.db", out.path() / "books.pdf");
    fs::create_symlink(data, out.path() / "data-link");
    fs::create_hard_link(data / "tovrin.db", out.path() / "hard.pdf");
    // A running instance that listens in a private folder has recorded that socket in its lock.
    const fs::path private_folder = out.path() / "tovrin-Ab12Cd";
    fs::create_directories(private_folder);
    write_file_atomically(data / "instance.lock", (private_folder / "instance.sock").string() + "\n");
    const std::string replace = "The export cannot replace {}, which Tovrin itself uses; choose another file";
    const std::vector<std::pair<fs::path, std::string>> cases = {
        {data / "tovrin.db", replace},
        {data / "tovrin.db-wal", replace},
        {data / "tovrin.db-shm", replace},
        {data / "pending_wipe.json", replace},
        {data / "restore_journal.json", replace},
        {data / "." / "tovrin.db", replace},
        {out.path() / "books.pdf", replace},
        {out.path() / "hard.pdf", replace},
        {out.path() / "data-link" / "tovrin.db", replace},
        {data / "instance.lock", replace},
        {data / "instance.sock", replace},
        {local / "instance.lock", replace},
        {local / "instance.sock", replace},
        {private_folder / "instance.sock", replace},
        {private_folder / "other.pdf", replace},
        {local / "archive" / "x.pdf", "Choose a folder outside the archive folder for the export"},
        {local / "fonts" / "sub" / "x.ttf", "Choose a folder outside the fonts folder for the export"},
        {out.path() / "data-link" / "assets" / "new" / "x.png", "Choose a folder outside the assets folder for the export"},
    };
    for (const auto& [path, text] : cases) {
        SCOPED_TRACE(path.string());
        EXPECT_EQ(app.err(write(percent_encode(path.string()), bytes_of("%PDF-1.7"))),
                  fmt::format(fmt::runtime(text), path.string()));
    }
    EXPECT_EQ(read_file_bytes(data / "tovrin.db"), db_before);
    EXPECT_FALSE(fs::exists(local / "archive"));
    EXPECT_FALSE(fs::exists(data / "assets" / "new"));
    EXPECT_EQ(last_dir(), "");
    // Beside the database, and in the backups folder, is allowed.
    app.ok(write(percent_encode((data / "ledger.csv").string()), bytes_of("a,b")));
    app.ok(write(percent_encode((data / "backups" / "ledger.csv").string()), bytes_of("a,b")));
}

TEST_F(ExportFilesTest, OpenAndRevealCheckThePathThenUseTheOpener) {
    std::string file = (out.path() / "a b.pdf").string();
    write_file_atomically(file, std::string("%PDF-"));
    auto& calls = app.shell().opener_.calls;

    EXPECT_EQ(app.ok("open_file", {{"path", file}}), Json(nullptr));
    EXPECT_EQ(app.ok("reveal_in_folder", {{"path", file}}), Json(nullptr));
    EXPECT_EQ(app.ok("open_file", {{"path", out.path().string()}}), Json(nullptr));  // a folder opens too
    EXPECT_EQ(calls, (std::vector<std::string>{"open " + file, "reveal " + file, "open " + out.path().string()}));

    calls.clear();
    std::string missing = (out.path() / "gone.pdf").string();
    EXPECT_EQ(app.err("open_file", {{"path", missing}}), missing + " does not exist");
    EXPECT_EQ(app.err("reveal_in_folder", {{"path", missing}}), missing + " does not exist");
    EXPECT_EQ(app.err("open_file", {{"path", "  "}}), "No file path given");
    EXPECT_EQ(app.err("reveal_in_folder", {{"path", ""}}), "No file path given");
    EXPECT_TRUE(calls.empty());
}

// An opener that always fails, and a launcher that records what the fallback starts.
class FailingOpener : public Opener {
public:
    void open_path(const std::filesystem::path&) override { throw AppError("no handler"); }
    void reveal_path(const std::filesystem::path&) override { throw AppError("no file manager"); }
    void open_url(const std::string&) override { throw AppError("no browser"); }
};

class RecordingLauncher : public ProcessLauncher {
public:
    std::error_code launch(const std::vector<std::string>& argv, std::function<void(int)>) override {
        started.push_back(argv);
        return fail_with;
    }
    std::vector<std::vector<std::string>> started;
    std::error_code fail_with;
};

TEST(OpenFallback, StartsTheFileManagerWhenTheOpenerFails) {
    TempDir dir;
    std::string file = (dir.path() / "x.pdf").string();
    write_file_atomically(file, std::string("%PDF-"));
    auto launcher = std::make_shared<RecordingLauncher>();
    set_process_launcher_for_tests(launcher);
    FailingOpener opener;

    open_existing_path(opener, file);
    reveal_existing_path(opener, file);
    EXPECT_EQ(launcher->started, (std::vector<std::vector<std::string>>{{"xdg-open", file},
                                                                         {"xdg-open", dir.path().string()}}));

    launcher->fail_with = std::make_error_code(std::errc::no_such_file_or_directory);
    try {
        open_existing_path(opener, file);
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Could not start the file manager: No such file or directory", 0), 0u)
            << e.what();
    }
    set_process_launcher_for_tests(nullptr);
}

}  // namespace
}  // namespace tovrin
