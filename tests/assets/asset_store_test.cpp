// The image asset store: names, atomic never-overwriting writes, path resolution that stays
// inside the store, and the four asset commands.
#include <fstream>

#include <gtest/gtest.h>

#include "assets/asset_store.hpp"
#include "support/test_app.hpp"
#include "util/digest.hpp"
#include "util/file_ops.hpp"

namespace tovrin {
namespace {

// Only the first eight bytes are the PNG signature; 1, 2, 3 is no image data. It passes as PNG
// because sniffing looks at the leading bytes and does not decode the picture.
const std::vector<std::uint8_t> kPng = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3};
const std::vector<std::uint8_t> kJpeg = {0xFF, 0xD8, 0xFF, 0xE0, 9};

// Writes straight to disk, bypassing the store's name and format checks, so tests can plant files
// that the store itself would refuse.
void write(const fs::path& p, const std::vector<std::uint8_t>& b) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// "assets/{prefix}{32 lower-case hex digits}.{ext}"
bool is_store_name(const std::string& path, const std::string& prefix, const std::string& ext) {
    std::string head = "assets/" + prefix;
    std::string tail = "." + ext;
    // The length test must come first, as it keeps the comparisons and the digit loop in range.
    // For prefix "logo-" and ext "png" the name has 7 + 5 + 32 + 4 = 48 characters.
    if (path.size() != head.size() + 32 + tail.size()) return false;
    if (path.compare(0, head.size(), head) != 0 || path.compare(path.size() - tail.size(), tail.size(), tail) != 0) return false;
    for (std::size_t i = head.size(); i < head.size() + 32; ++i) {
        char c = path[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// Turns an AppError into its text so that a test can compare it. "no error" stands for normal
// return, and another exception type passes through and fails the test.
std::string error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const AppError& e) {
        return e.what();
    }
    return "no error";
}

TEST(AssetStore, SniffsPngAndJpegOnly) {
    EXPECT_STREQ(sniff_asset_image(kPng).mime, "image/png");
    EXPECT_STREQ(sniff_asset_image(kJpeg).ext, "jpg");
    // Includes an empty buffer and signatures cut one byte short (seven bytes of PNG, two of
    // JPEG), so the sniffer must check the length before it compares.
    const std::vector<std::vector<std::uint8_t>> refused = {
        {}, {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A}, {0xFF, 0xD8}, {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'},
        {'G', 'I', 'F', '8', '9', 'a'}};
    for (const auto& b : refused) EXPECT_EQ(error_of([&] { sniff_asset_image(b); }), "Use a PNG or JPEG image");
}

TEST(AssetStore, WriteChecksNamesAndNeverOverwrites) {
    test::TempDir dir;
    for (const char* bad : {"", ".hidden", "Logo.png", "my logo.png", "a/b.png", "..", "x\\y"}) {
        EXPECT_EQ(error_of([&] { write_asset_file(dir.path(), bad, kPng); }), std::string("Invalid asset name: ") + bad);
    }
    // None of the bad names left even the folder behind, so the name is checked before anything is
    // created.
    EXPECT_FALSE(fs::exists(dir / "assets"));
    EXPECT_EQ(write_asset_file(dir.path(), "logo-k_1.print.png", kPng), "assets/logo-k_1.print.png");
    // A taken name counts as success and returns the same path, although the new bytes are
    // dropped. Callers cannot tell from the result whether their content was stored.
    EXPECT_EQ(write_asset_file(dir.path(), "logo-k_1.print.png", kJpeg), "assets/logo-k_1.print.png");
    EXPECT_EQ(read_file_bytes(dir / "assets/logo-k_1.print.png"), kPng);  // the first file stays
}

TEST(AssetStore, InterruptedWriteLeavesNoFileUnderTheFinalName) {
    test::TempDir dir;
    // Fails the step that gives the finished file its final name; the other steps go through. The
    // hook stays active until it is reset, so it must be cleared before the second attempt.
    set_file_fault_hook_for_tests([](std::string_view step, const fs::path&) {
        return step == "rename" ? std::make_error_code(std::errc::io_error) : std::error_code();
    });
    EXPECT_NE(error_of([&] { write_asset_file(dir.path(), "logo.png", kPng); }), "no error");
    set_file_fault_hook_for_tests(nullptr);
    EXPECT_FALSE(fs::exists(dir / "assets/logo.png"));
    // The next attempt writes the file whole.
    EXPECT_EQ(write_asset_file(dir.path(), "logo.png", kPng), "assets/logo.png");
    EXPECT_EQ(read_file_bytes(dir / "assets/logo.png"), kPng);
}

TEST(AssetStore, StoreImageNamesByKindAndRandomId) {
    test::TempDir dir;
    // The kind is lower-cased and followed by a dash and 32 hex digits, while the extension comes
    // from the sniffed bytes.
    std::string p = store_asset_image(dir.path(), "Signature", kPng);
    EXPECT_TRUE(is_store_name(p, "signature-", "png")) << p;
    EXPECT_EQ(read_file_bytes(dir.path() / p), kPng);
    // Slash, dot, space and the non-ASCII letter are dropped, while underscore, dash and digits
    // stay: "my/sig. Ü_x-1" becomes "mysig_x-1", then the separating dash.
    std::string j = store_asset_image(dir.path(), "my/sig. Ü_x-1", kJpeg);
    EXPECT_TRUE(is_store_name(j, "mysig_x-1-", "jpg")) << j;
    // A kind with no usable character is not an error; the name is then just the dash and the id.
    std::string empty = store_asset_image(dir.path(), "///", kPng);
    EXPECT_TRUE(is_store_name(empty, "-", "png")) << empty;
    // Same kind and same bytes still give two names, so the id does not derive from the content
    // and equal images are stored twice.
    EXPECT_NE(store_asset_image(dir.path(), "a", kPng), store_asset_image(dir.path(), "a", kPng));
}

TEST(AssetStore, ResolveStaysInsideTheStore) {
    test::TempDir dir;
    write(dir / "assets/logo.png", kPng);
    write(dir / "assets/sub/s.png", kPng);
    write(dir / "outside.png", kPng);
    // The link's own path is inside the store but its target is not. Resolving follows the link
    // and judges the real location, hence the refusal in the table below.
    fs::create_symlink(dir / "outside.png", dir / "assets/link.png");
    // Resolved paths come back canonical, so the expected ones are built from the canonical store
    // folder. Otherwise a symlink in the temporary directory's own path would make equal files
    // compare unequal.
    fs::path store = fs::canonical(dir / "assets");

    EXPECT_EQ(resolve_asset_path(dir.path(), "assets/logo.png"), store / "logo.png");
    EXPECT_EQ(resolve_asset_path(dir.path(), (dir / "assets/sub/s.png").string()), store / "sub/s.png");
    // An absolute path inside the store is reduced to the "assets/..." form, and one already in
    // that form comes back unchanged.
    EXPECT_EQ(portable_asset_path(dir.path(), (dir / "assets/sub/s.png").string()), "assets/sub/s.png");
    EXPECT_EQ(portable_asset_path(dir.path(), "assets/logo.png"), "assets/logo.png");

    struct Case {
        std::string path, error;
    };
    // A ".." component is refused even where the path would end up inside, as in
    // "assets/sub/../logo.png". The store folder itself does not count as an asset, however it is
    // spelled.
    const Case cases[] = {
        {"  ", "Asset path is empty"},
        {"assets/../x", "Asset path must not contain '..'"},
        {"assets/../outside.png", "Asset path must not contain '..'"},
        {(dir / "assets/sub/../logo.png").string(), "Asset path must not contain '..'"},
        {"assets", "Asset path is outside the asset store"},
        {"assets/", "Asset path is outside the asset store"},
        {"assets/.", "Asset path is outside the asset store"},
        {(dir / "outside.png").string(), "Asset path is outside the asset store"},
        {"outside.png", "Asset path is outside the asset store"},
        {"assets/link.png", "Asset path is outside the asset store"},
        {"assets/missing.png", "Could not open asset assets/missing.png: No such file or directory (os error 2)"},
    };
    for (const auto& c : cases) EXPECT_EQ(error_of([&] { resolve_asset_path(dir.path(), c.path); }), c.error) << c.path;

    test::TempDir empty;
    // This data folder has no "assets" directory at all, which is reported as an unavailable store
    // and not as a missing asset. rfind with position 0 tests for a prefix.
    EXPECT_EQ(error_of([&] { resolve_asset_path(empty.path(), "assets/x.png"); }).rfind("Asset store is unavailable: ", 0), 0u);
}

class AssetCommands : public ::testing::Test {
protected:
    test::TestApp app;
    fs::path data() { return app.dirs().data_dir; }
};

TEST_F(AssetCommands, ImportReadAndRemove) {
    // The source lies outside the data folder and its path contains "..". That is fine here: the
    // rules for asset paths apply to stored files, not to the file being imported.
    write(data() / "../incoming/sig.png", kPng);
    Json stored = app.ok("import_asset", {{"sourcePath", (data() / "../incoming/sig.png").string()}, {"kind", "Signature"}});
    std::string path = stored.get<std::string>();
    EXPECT_EQ(path.rfind("assets/signature-", 0), 0u);

    EXPECT_EQ(app.ok("read_asset_data_uri", {{"path", path}}), "data:image/png;base64," + base64_encode(kPng));
    EXPECT_EQ(app.err("read_asset_data_uri", {{"path", "assets/../x"}}), "Asset path must not contain '..'");
    EXPECT_EQ(app.err("read_asset_data_uri", {{"path", "assets"}}), "Asset path is outside the asset store");
    EXPECT_EQ(app.err("read_asset_data_uri", {{"path", ""}}), "Asset path is empty");

    // The name says PNG but the content is text, so the data URI's type rests on the bytes and not
    // on the extension.
    write(data() / "assets/notes.png", {'h', 'i'});
    EXPECT_EQ(app.err("read_asset_data_uri", {{"path", "assets/notes.png"}}), "Use a PNG or JPEG image");

    write(data() / "secret.png", kPng);
    EXPECT_EQ(app.err("remove_asset", {{"path", (data() / "secret.png").string()}}), "Asset path is outside the asset store");
    EXPECT_TRUE(fs::exists(data() / "secret.png"));
    // Removing a file that is not there succeeds with null, whereas resolving such a path is an
    // error. Removal can therefore be repeated.
    EXPECT_EQ(app.ok("remove_asset", {{"path", "assets/never-was.png"}}), Json(nullptr));
    EXPECT_EQ(app.ok("remove_asset", {{"path", path}}), Json(nullptr));
    EXPECT_FALSE(fs::exists(data() / path));
}

TEST_F(AssetCommands, ImportRefusesOtherFormatsAndWritesNothing) {
    write(data() / "../in/a.gif", {'G', 'I', 'F', '8', '9', 'a', 0});
    EXPECT_EQ(app.err("import_asset", {{"sourcePath", (data() / "../in/a.gif").string()}, {"kind", "signature"}}),
              "Use a PNG or JPEG image");
    // Passes both when the folder was never created and when it exists but is empty; only a stored
    // file fails it.
    EXPECT_FALSE(fs::exists(data() / "assets") && !fs::is_empty(data() / "assets"));
    EXPECT_NE(app.err("import_asset", {{"sourcePath", (data() / "../in/none.png").string()}, {"kind", "x"}}), "");
}

TEST_F(AssetCommands, SaveBytes) {
    // The name ends in .png but the bytes are JPEG, and the result ends in .jpg: the file name has
    // no say in what is stored.
    Json stored = app.ok("save_asset_bytes", {{"kind", "logo"}, {"fileName", "ignored.png"}, {"dataBase64", base64_encode(kJpeg)}});
    EXPECT_TRUE(is_store_name(stored.get<std::string>(), "logo-", "jpg"));
    EXPECT_EQ(read_file_bytes(data() / stored.get<std::string>()), kJpeg);
    EXPECT_EQ(app.err("save_asset_bytes", {{"kind", "logo"}, {"fileName", "x"}, {"dataBase64", "@@@"}}), "Invalid base64 data");
    // fileName must be present even though its value is not used for the stored name; leaving it
    // out fails as an argument error.
    EXPECT_EQ(app.err("save_asset_bytes", {{"kind", "logo"}, {"dataBase64", ""}}),
              "invalid args `fileName` for command `save_asset_bytes`: command save_asset_bytes missing required key fileName");
}

}  // namespace
}  // namespace tovrin
