// The logo commands and the missing-logo derivation, on a whole core over a temporary folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "db/sqlite.hpp"
#include "logo/derive_missing_logo.hpp"
#include "logo/image_fixtures.hpp"
#include "logo/logo_pipeline.hpp"
#include "support/test_app.hpp"
#include "util/digest.hpp"
#include "util/file_ops.hpp"

namespace tovrin {
namespace {

namespace fs = std::filesystem;
using test::ImageBytes;
using test::Px;
using test::TestImage;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs the logo commands on a whole TestApp over a temporary data folder and checks the JSON
// answers, the files in the assets folder and the logo columns of the settings row. Test images
// are encoded in memory, written to a second folder outside the store and imported from there by
// path. Stored names carry the first eight hex digits of the source's SHA-256, so the tests
// compute the expected paths from the bytes. An import adds files but leaves the settings alone,
// so the tests for removal and for the missing-logo derivation fill the row with SQL first.
ImageBytes transparent_png() {
    TestImage img(300, 120, Px{0, 0, 0, 0});
    img.fill_rect(20, 10, 260, 100, Px{30, 60, 200, 255});
    img.fill_rect(40, 30, 50, 50, Px{250, 250, 250, 100});
    return test::png_rgba(img);
}

// The dark block is 100 by 120, an aspect of about 0.83, which lies between the "tall" and
// "wordmark" limits and so measures as "mark". The white page around it is opaque, so no knockout
// is expected.
ImageBytes opaque_jpeg() {
    TestImage img(200, 200, Px{255, 255, 255, 255});
    img.fill_rect(50, 40, 100, 120, Px{20, 20, 20, 255});
    return test::jpeg_of(img);
}

// Creates missing parent folders, so writing to data()/"assets" also brings the store folder into
// being. The stream is a temporary that closes at the end of its statement, so the bytes are on
// disk before a command reads them.
void write_file(const fs::path& p, const ImageBytes& b) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// File name -> content hash of the store, to see that nothing was added or changed.
std::map<std::string, std::string> store_listing(const fs::path& data_dir) {
    std::map<std::string, std::string> out;
    // Before the first import there may be no assets folder, and iterating a missing directory
    // throws. An empty map lets a test state that a refused import stored nothing.
    if (!fs::exists(data_dir / "assets")) return out;
    for (const auto& e : fs::directory_iterator(data_dir / "assets"))
        out[e.path().filename().string()] = sha256_hex(read_file_bytes(e.path()));
    return out;
}

// Returns the keys in iteration order, so comparing with ElementsAre pins the order of the fields
// in the answer as well as their names.
std::vector<std::string> keys_of(const Json& j) {
    std::vector<std::string> k;
    for (auto it = j.begin(); it != j.end(); ++it) k.push_back(it.key());
    return k;
}

// Fails every file write while alive, or only writes whose path contains `match`.
class FailingWrites {
public:
    // The hook is global to the process and the destructor clears it without restoring an earlier
    // one, so keep one instance alive at a time, in its own block. The lambda holds copies of both
    // strings and does not refer to this object.
    explicit FailingWrites(std::string step, std::string match = "") {
        // An io_error makes the named step fail for a matching path; the empty error code lets any
        // other step go ahead.
        set_file_fault_hook_for_tests([step, match](std::string_view s, const fs::path& p) -> std::error_code {
            if (s == step && p.string().find(match) != std::string::npos) return std::make_error_code(std::errc::io_error);
            return {};
        });
    }
    ~FailingWrites() { set_file_fault_hook_for_tests(nullptr); }
};

// Sources go to `outside`, apart from data(), so placing one does not change what store_listing
// counts.
class LogoCommands : public ::testing::Test {
protected:
    test::TestApp app;
    test::TempDir outside;
    const fs::path& data() { return app.dirs().data_dir; }

    std::string put_source(const std::string& name, const ImageBytes& b) {
        write_file(outside / name, b);
        return (outside / name).string();
    }
    // Puts the row in the state of a logo stored without its images when `meta` is empty. The name
    // flag is set to 'yes' so that a test can see whether the derivation leaves it alone. The
    // original and knockout columns are not written and keep what they held.
    void set_logo_columns(const std::optional<std::string>& path, const std::string& meta) {
        app.state().db.with([&](db::Connection& c) {
            c.execute("UPDATE app_settings SET logo_path = ?1, logo_meta = ?2, logo_includes_name = 'yes' WHERE id = 1",
                      path, meta);
        });
    }
};

// The visible block is 260 by 100 inside a 300 by 120 canvas, so width and height describe the
// cropped print while sourceWidth keeps 300. An aspect of 2.6 is above 2.5 and gives "wordmark".
// The upper-case extension of the source ends up as ".png" in the stored name.
TEST_F(LogoCommands, ImportTransparentPngStoresOriginalPrintAndKnockout) {
    const ImageBytes png = transparent_png();
    const std::string key = sha256_hex(png).substr(0, 8);
    const Json answer = app.ok("import_logo", {{"sourcePath", put_source("brand.PNG", png)}});

    EXPECT_THAT(keys_of(answer), ElementsAre("originalPath", "printPath", "knockoutPath", "metrics"));
    EXPECT_EQ(answer["originalPath"], "assets/logo-" + key + "-original.png");
    EXPECT_EQ(answer["printPath"], "assets/logo-" + key + "-print.png");
    EXPECT_EQ(answer["knockoutPath"], "assets/logo-" + key + "-knockout.png");
    const Json& m = answer["metrics"];
    EXPECT_THAT(keys_of(m), ElementsAre("width", "height", "aspect", "inkDensity", "meanColor", "kind", "hasAlpha",
                                        "opaqueBackground", "sourceWidth", "sourceHeight"));
    EXPECT_EQ(m["width"], 260);
    EXPECT_EQ(m["height"], 100);
    EXPECT_EQ(m["kind"], "wordmark");
    EXPECT_EQ(m["hasAlpha"], true);
    EXPECT_EQ(m["opaqueBackground"], false);
    EXPECT_EQ(m["sourceWidth"], 300);

    EXPECT_EQ(read_file_bytes(data() / "assets" / ("logo-" + key + "-original.png")), png);
    // Deriving again from the same bytes gives the expected files; this works because equal input
    // yields byte-identical PNGs.
    const logo::DerivedLogo derived = logo::derive_logo(png);
    EXPECT_EQ(read_file_bytes(data() / "assets" / ("logo-" + key + "-print.png")), derived.print_png);
    EXPECT_EQ(read_file_bytes(data() / "assets" / ("logo-" + key + "-knockout.png")), *derived.knockout_png);
    EXPECT_EQ(store_listing(data()).size(), 3u);

    // The settings are not written.
    EXPECT_TRUE(app.ok("get_settings")["logoPath"].is_null());
}

// Names depend on the content, so a second import finds its files already there. The failing hook
// proves that no write is attempted, which equal listings alone would not show, since rewriting
// the same bytes leaves the same hashes.
TEST_F(LogoCommands, ReimportAnswersTheSamePathsAndWritesNothing) {
    const std::string src = put_source("logo.png", transparent_png());
    const Json first = app.ok("import_logo", {{"sourcePath", src}});
    const auto before = store_listing(data());
    {
        FailingWrites no_writes("write");  // any write would now fail the command
        EXPECT_EQ(app.ok("import_logo", {{"sourcePath", src}}), first);
    }
    EXPECT_EQ(store_listing(data()), before);
}

TEST_F(LogoCommands, JpegWithoutTransparencyHasNoKnockout) {
    const Json answer = app.ok("import_logo", {{"sourcePath", put_source("logo.jpeg", opaque_jpeg())}});
    EXPECT_THAT(answer["originalPath"].get<std::string>(), ::testing::EndsWith("-original.jpg"));
    EXPECT_TRUE(answer["knockoutPath"].is_null());
    EXPECT_EQ(answer["metrics"]["hasAlpha"], false);
    EXPECT_EQ(answer["metrics"]["kind"], "mark");
    // Two files: the original and the print.
    EXPECT_EQ(store_listing(data()).size(), 2u);
}

TEST_F(LogoCommands, ImportRefusals) {
    EXPECT_EQ(app.err("import_logo", {{"sourcePath", put_source("a.gif", ImageBytes{'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0})}}),
              "Use a PNG, JPEG or WebP image");

    // 21 MB of zeros, sparse: refused from its size; read, it would be an unsupported format.
    const fs::path big = outside / "big.png";
    std::ofstream(big).close();
    fs::resize_file(big, 21 * 1024 * 1024);
    EXPECT_EQ(app.err("import_logo", {{"sourcePath", big.string()}}), "The image is larger than 20 MB");

    EXPECT_THAT(app.err("import_logo", {{"sourcePath", (outside / "missing.png").string()}}),
                HasSubstr("No such file or directory"));
    TestImage blank(20, 20, Px{0, 0, 0, 0});
    // A readable PNG can still be refused, here because every pixel has alpha 0. The original must
    // not have been stored by then, as the empty listing below shows.
    EXPECT_EQ(app.err("import_logo", {{"sourcePath", put_source("blank.png", test::png_rgba(blank))}}),
              "The image has no visible content");
    EXPECT_TRUE(store_listing(data()).empty());
}

// The file name must be present but does not decide the format: "ignored.gif" with PNG bytes gives
// the same answer as importing those bytes from a .png file.
TEST_F(LogoCommands, SaveLogoBytesDecodesBase64AndLimitsByLength) {
    const ImageBytes png = transparent_png();
    const Json answer = app.ok("save_logo_bytes", {{"fileName", "ignored.gif"}, {"dataBase64", base64_encode(png)}});
    EXPECT_EQ(answer, app.ok("import_logo", {{"sourcePath", put_source("same.png", png)}}));

    // One character over the limit is refused before decoding (these characters would not decode).
    // Called with the argument object directly, to spare the test a 28 MB JSON text.
    auto call_with = [&](std::size_t n) {
        return app.err(app.dispatcher().call("save_logo_bytes", Json{{"fileName", "x"}, {"dataBase64", std::string(n, '!')}}));
    };
    // 20971520 bytes encode to 27962028 base64 characters, so the limit of 27962032 leaves room
    // for four more. At the limit the text reaches the decoder, which rejects '!'; one character
    // more and the length check answers first.
    EXPECT_EQ(call_with(27962033), "The image is larger than 20 MB");
    EXPECT_EQ(call_with(27962032), "Invalid base64 data");
    EXPECT_EQ(app.err("save_logo_bytes", {{"fileName", "x"}, {"dataBase64", "not base64"}}), "Invalid base64 data");
    EXPECT_THAT(app.err("save_logo_bytes", {{"dataBase64", "AAAA"}}), StartsWith("invalid args `fileName`"));
}

TEST_F(LogoCommands, InterruptedWriteLeavesNoPartialFileAndARerunCompletes) {
    const std::string src = put_source("logo.png", transparent_png());
    {
        // Only the rename of the knockout fails, so the original and the print are already in
        // place when the command reports its error.
        FailingWrites fail_knockout("rename", "knockout");
        EXPECT_THAT(app.err("import_logo", {{"sourcePath", src}}), StartsWith("Could not write "));
    }
    auto listing = store_listing(data());
    ASSERT_EQ(listing.size(), 2u);  // original and print stay; no knockout, no temporary file
    for (const auto& [name, hash] : listing) EXPECT_EQ(name.find("knockout"), std::string::npos) << name;

    // With the hook gone, the same source maps to the same names, so the rerun adds the one file
    // that is lacking and the store grows from two to three.
    const Json answer = app.ok("import_logo", {{"sourcePath", src}});
    EXPECT_EQ(store_listing(data()).size(), 3u);
    EXPECT_FALSE(answer["knockoutPath"].is_null());
}

// The columns are filled by hand from the import's answer, because importing does not touch the
// settings. 'no' is chosen for the name flag so that its return to "auto" is visible.
TEST_F(LogoCommands, RemoveLogoClearsTheColumnsAndKeepsTheFiles) {
    const Json paths = app.ok("import_logo", {{"sourcePath", put_source("logo.png", transparent_png())}});
    app.state().db.with([&](db::Connection& c) {
        c.execute(
            "UPDATE app_settings SET logo_path = ?1, logo_original_path = ?2, logo_knockout_path = ?3, logo_meta = ?4, "
            "logo_includes_name = 'no' WHERE id = 1",
            paths["printPath"].get<std::string>(), paths["originalPath"].get<std::string>(),
            paths["knockoutPath"].get<std::string>(), paths["metrics"].dump());
    });
    const auto files = store_listing(data());
    const Json s = app.ok("remove_logo");
    EXPECT_TRUE(s["logoPath"].is_null());
    EXPECT_TRUE(s["logoOriginalPath"].is_null());
    EXPECT_TRUE(s["logoKnockoutPath"].is_null());
    EXPECT_EQ(s["logoMeta"], "");
    EXPECT_EQ(s["logoIncludesName"], "auto");
    // The command's answer must be the settings as stored, not a separately built object.
    EXPECT_EQ(s, app.ok("get_settings"));
    EXPECT_EQ(store_listing(data()), files);
}

TEST_F(LogoCommands, DeriveMissingLogoDoesNothingWithoutALegacyLogo) {
    // Calls the derivation directly to see its result, which is false when there was nothing to
    // do; the command answers with the settings instead.
    auto run = [&] {
        return app.state().db.with([&](db::Connection& c) { return logo::derive_missing_logo(c, data()); });
    };
    EXPECT_FALSE(run());  // no logo
    set_logo_columns(std::string(" \t "), "");
    EXPECT_FALSE(run());  // blank path
    write_file(data() / "assets" / "old.png", transparent_png());
    // Any recorded metrics count as measured, even this incomplete object, so the existing old.png
    // is left underived.
    set_logo_columns(std::string("assets/old.png"), R"({"width":1})");
    const Json before = app.ok("get_settings");
    EXPECT_FALSE(run());  // already measured
    EXPECT_EQ(app.ok("ensure_logo_derived"), before);
    EXPECT_EQ(store_listing(data()).size(), 1u);
}

TEST_F(LogoCommands, DeriveMissingLogoFillsTheColumnsAndKeepsTheStoredOriginal) {
    const ImageBytes png = transparent_png();
    write_file(data() / "assets" / "old-logo.png", png);
    // An absolute path inside the store is accepted and recorded in its portable form.
    set_logo_columns((data() / "assets" / "old-logo.png").string(), "");

    const Json s = app.ok("ensure_logo_derived");
    const std::string key = sha256_hex(png).substr(0, 8);
    EXPECT_EQ(s["logoPath"], "assets/logo-" + key + "-print.png");
    EXPECT_EQ(s["logoOriginalPath"], "assets/old-logo.png");
    EXPECT_EQ(s["logoKnockoutPath"], "assets/logo-" + key + "-knockout.png");
    EXPECT_EQ(s["logoMeta"], logo::logo_metrics_json(logo::derive_logo(png).metrics));
    EXPECT_EQ(s["logoIncludesName"], "yes");  // untouched
    const auto files = store_listing(data());
    // The three are old-logo.png, the print and the knockout.
    EXPECT_EQ(files.size(), 3u);  // no second copy of the original
    EXPECT_TRUE(files.count("old-logo.png"));

    // Measured now: a second run does nothing.
    EXPECT_FALSE(app.state().db.with([&](db::Connection& c) { return logo::derive_missing_logo(c, data()); }));

    // An opaque legacy logo gets no knockout.
    write_file(data() / "assets" / "old.jpg", opaque_jpeg());
    // The knockout column still holds the path from the PNG derived above, so the null expected
    // below shows that the derivation clears a stale value and does not merely skip the column.
    set_logo_columns(std::string("assets/old.jpg"), "");
    const Json j = app.ok("ensure_logo_derived");
    EXPECT_TRUE(j["logoKnockoutPath"].is_null());
    EXPECT_EQ(j["logoOriginalPath"], "assets/old.jpg");
}

// Works through the failures in the order a path meets them: no store folder, no such file,
// undecodable content. The last case is refused for the text of the path itself.
TEST_F(LogoCommands, DeriveMissingLogoFailuresLeaveTheRowAsItWas) {
    set_logo_columns(std::string("assets/gone.png"), "");
    const Json before = app.ok("get_settings");
    EXPECT_THAT(app.err("ensure_logo_derived"), StartsWith("Asset store is unavailable: "));  // no store yet
    // Writing this file also creates the assets folder, which is why the unchanged row now fails
    // on the missing gone.png and no longer on the store. The bytes are a PNG signature followed
    // by junk, so they are recognised as PNG and fail only in decoding.
    write_file(data() / "assets" / "broken.png", ImageBytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2, 3});
    EXPECT_THAT(app.err("ensure_logo_derived"), StartsWith("Could not open asset assets/gone.png: "));
    set_logo_columns(std::string("assets/broken.png"), "");
    const Json broken_before = app.ok("get_settings");
    EXPECT_THAT(app.err("ensure_logo_derived"), StartsWith("Could not read the image: "));
    EXPECT_EQ(app.ok("get_settings"), broken_before);
    set_logo_columns(std::string("assets/../tovrin.db"), "");
    EXPECT_EQ(app.err("ensure_logo_derived"), "Asset path must not contain '..'");
    // The two snapshots differ by their logo path, which shows that comparing settings does notice
    // a changed logo column.
    EXPECT_NE(before, broken_before);
}

}  // namespace
}  // namespace tovrin
