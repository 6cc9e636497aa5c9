/*
 * Runs the font library's commands through a TestApp and checks the replies, the stored rows and
 * the files on disk against each other. A test builds a small font in memory, imports it with
 * headers, and uses the returned row both to find the file and to call the list, read and remove
 * commands. Files are named by the SHA-256 of their content, so rows for different faces can share
 * one file. A new import into an occupied slot of face, weight and style pushes the old font out,
 * and whether an invoice names that font decides between hiding and deleting it. The last two
 * tests call the file name and path helpers directly.
 */
#include "fonts/user_font_library.hpp"

#include <gtest/gtest.h>

#include "fonts/font_builder.hpp"
#include "fonts/font_inspector.hpp"
#include "support/test_app.hpp"
#include "util/digest.hpp"
#include "util/file_ops.hpp"
#include "util/text.hpp"

namespace tovrin {
namespace {

using test::TestApp;
using namespace tovrin::test::fonts;

// A distinct valid font per label (the label goes into its names, so the bytes differ).
Bytes font_named(const std::string& label, std::uint16_t weight = 400, bool italic = false) {
    // Name ids 1 and 2 are the family and the style, so font_named("One") has the full name "Acme
    // One Regular". In the OS/2 table 0x01 marks italic and 0x40 regular. Changing the label is
    // enough to get another hash, and so another stored file, while the slot stays the same.
    return minimal_font()
        .set("name", name_table({{3, 1, "Acme " + label}, {3, 2, italic ? "Italic" : "Regular"}}))
        .set("OS/2", os2_table(weight, 0, italic ? 0x01 : 0x40))
        .build();
}

// GoogleTest builds a new fixture for each test, so each one starts with its own TestApp and an
// empty library.
class UserFontsTest : public ::testing::Test {
protected:
    // Sends the face and the licence confirmation by default. The extra headers are assigned
    // afterwards, so a test can override either default as well as add its own. The reply comes
    // back unchecked, which lets refusals be tested through the same helper.
    CommandReply import(const Bytes& bytes, const std::string& face, Headers extra = {}) {
        Headers h = {{"x-face", percent_encode(face)}, {"x-licence-ack", "true"}};
        for (auto& [k, v] : extra) h[k] = v;
        return app.call_raw("import_font", bytes, h);
    }
    // Goes through app.ok, so it is for imports that must succeed, and it returns the row that the
    // command answered with.
    Json import_ok(const Bytes& bytes, const std::string& face, Headers extra = {}) {
        return app.ok(import(bytes, face, std::move(extra)));
    }
    Json list(bool hidden = false) { return app.ok("list_user_fonts", {{"includeHidden", hidden}}); }
    // Rebuilds the path from the row alone, as hash plus format. Two rows with the same content
    // therefore give the same path, and the path can still be computed after the row has been
    // deleted.
    std::filesystem::path stored(const Json& row) {
        return app.dirs().local_data_dir / "fonts" /
               (row["sha256"].get<std::string>() + "." + row["format"].get<std::string>());
    }
    // Writes an invoice straight into the database whose render_prefs list the hash under
    // fonts.Now. The slot name is fixed, whichever face the font was imported for, and the status
    // can be chosen because cancelled invoices count as well.
    void add_invoice_naming(const std::string& sha, const std::string& status = "issued") {
        // Static, so the numbers keep rising across calls and tests in one process: INV-1, INV-2
        // and so on. Two invoices in one database never get the same number.
        static int n = 0;
        app.state().db.with([&](db::Connection& c) {
            c.execute(
                "INSERT INTO invoices (number, invoice_date, created_at, updated_at, status, render_prefs) "
                "VALUES (?1, '2026-04-01', 'x', 'x', ?2, ?3)",
                "INV-" + std::to_string(++n), status,
                R"({"fonts":{"Now":[")" + sha + R"("]},"templateId":"classic","version":1})");
        });
    }
    Json remove(std::int64_t id) { return app.ok("remove_user_font", {{"id", id}}); }

    TestApp app;
};

// Follows one import from the request to the row, the file on disk and the bytes read back, then
// repeats the main checks for a WOFF.
TEST_F(UserFontsTest, ImportStoresTheFontAndItsRow) {
    Bytes b = font_named("One", 700);
    // The name reaches the row as "AcmeOne.ttf": the Windows folders are cut off and the tab is
    // dropped, while the face keeps its spaces.
    Json row = import_ok(b, "Open Sauce One", {{"x-file-name", percent_encode("C:\\Fonts\\Acme\tOne.ttf")}});
    std::vector<std::string> keys;
    // Compares the keys as a sequence, so a renamed, added, missing or reordered field in the
    // reply fails here.
    for (auto it = row.begin(); it != row.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "face", "familyName", "fullName", "styleName", "weight", "style",
                                              "sha256", "fileName", "format", "size", "fsType", "hasRupee",
                                              "licenceAckAt", "importedAt", "hidden"}));
    EXPECT_EQ(row["face"], "Open Sauce One");
    EXPECT_EQ(row["familyName"], "Acme One");
    EXPECT_EQ(row["fullName"], "Acme One Regular");
    EXPECT_EQ(row["styleName"], "Regular");
    EXPECT_EQ(row["weight"], 700);
    EXPECT_EQ(row["style"], "normal");
    EXPECT_EQ(row["sha256"], sha256_hex(b));
    EXPECT_EQ(row["fileName"], "AcmeOne.ttf");
    EXPECT_EQ(row["format"], "ttf");
    EXPECT_EQ(row["size"], b.size());
    EXPECT_EQ(row["hasRupee"], true);
    EXPECT_EQ(row["hidden"], false);
    // Confirmation and import carry one and the same timestamp, not two readings of the clock.
    EXPECT_EQ(row["licenceAckAt"], row["importedAt"]);
    EXPECT_EQ(read_file_bytes(stored(row)), b);

    CommandReply bytes = app.call("get_user_font_bytes", {{"sha256", row["sha256"]}});
    ASSERT_EQ(bytes.kind, CommandReply::Kind::Bytes) << bytes.text;
    EXPECT_EQ(bytes.bytes, b);

    // A WOFF is stored as the sfnt it packs.
    Json w = import_ok(woff_from_font(minimal_font()), "Now");
    Bytes sfnt = fonts::decode_woff(woff_from_font(minimal_font()));
    // The hash is taken over the unpacked font, not the uploaded WOFF, so reading the file back
    // and hashing it gives the row's value.
    EXPECT_EQ(w["sha256"], sha256_hex(sfnt));
    EXPECT_EQ(read_file_bytes(stored(w)), sfnt);
    // No x-file-name was sent, and "font" is the name used in that case.
    EXPECT_EQ(w["fileName"], "font");
}

TEST_F(UserFontsTest, SameFileTwiceAnswersTheFirstRowAndWritesNothing) {
    Bytes b = font_named("A");
    Json first = import_ok(b, "Now", {{"x-file-name", "first.ttf"}});
    auto path = stored(first);
    // The modification time is the evidence that the second import leaves the file alone, as
    // rewriting equal bytes would not show in the content.
    auto mtime = std::filesystem::last_write_time(path);
    Json second = import_ok(b, "Now", {{"x-file-name", "second.ttf"}});
    // The whole row must match, so the file name stays "first.ttf" although the second request
    // said "second.ttf".
    EXPECT_EQ(second, first);
    EXPECT_EQ(std::filesystem::last_write_time(path), mtime);
    EXPECT_EQ(list().size(), 1u);
}

TEST_F(UserFontsTest, ReimportRecreatesAMissingOrDamagedFile) {
    Bytes b = font_named("A");
    Json row = import_ok(b, "Gotham");
    auto path = stored(row);

    // With the file gone but the row still there, reading fails with its own message, and
    // importing the same bytes puts the file back under the unchanged row.
    std::filesystem::remove(path);
    EXPECT_EQ(app.err(app.call("get_user_font_bytes", {{"sha256", row["sha256"]}})), "The font file is missing");
    EXPECT_EQ(import_ok(b, "Gotham"), row);
    EXPECT_EQ(read_file_bytes(path), b);

    // Same length, one byte changed.
    Bytes damaged = b;
    // Flipping one bit keeps the length, so a size comparison would not notice it. Only comparing
    // the checksum with the hash in the row does.
    damaged[damaged.size() - 5] ^= 0x01;
    write_file_atomically(path, damaged);
    EXPECT_EQ(app.err(app.call("get_user_font_bytes", {{"sha256", row["sha256"]}})),
              "The font file is corrupted (its checksum no longer matches)");
    EXPECT_EQ(import_ok(b, "Gotham"), row);
    EXPECT_EQ(app.call("get_user_font_bytes", {{"sha256", row["sha256"]}}).bytes, b);

    // A new row for content whose damaged file stands there is written whole too.
    write_file_atomically(path, damaged);
    // "Now" has no row yet, so this goes through the path for new rows. The damaged file already
    // stands at the shared path, and its mere existence must not count as the content being
    // stored.
    import_ok(b, "Now");
    EXPECT_EQ(read_file_bytes(path), b);
}

// Both fonts have weight 400 and style normal, so the second import takes the first one's slot.
// The invoice added in between is what turns the deletion into hiding.
TEST_F(UserFontsTest, ReplacingAFontNamedByAnInvoiceHidesIt) {
    Json old_row = import_ok(font_named("Old"), "Now");
    add_invoice_naming(old_row["sha256"]);
    Json new_row = import_ok(font_named("New"), "Now");

    Json visible = list(false);
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible[0]["id"], new_row["id"]);
    Json all = list(true);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]["id"], old_row["id"]);
    EXPECT_EQ(all[0]["hidden"], true);
    EXPECT_TRUE(std::filesystem::exists(stored(old_row)));
    // The hidden font's bytes are still served, for the invoice that names it.
    EXPECT_EQ(app.call("get_user_font_bytes", {{"sha256", old_row["sha256"]}}).kind, CommandReply::Kind::Bytes);

    // Removing it again keeps it hidden, and its file, for good.
    for (int i = 0; i < 2; ++i) {
        // Comparing the dumped text fixes the exact reply. Running it twice shows that removing an
        // already hidden font gives the same answer and does not delete it the second time.
        EXPECT_EQ(remove(old_row["id"]).dump(), R"({"deleted":false,"hidden":true})");
        EXPECT_TRUE(std::filesystem::exists(stored(old_row)));
    }
    // Removing the visible one that is named by a cancelled invoice: hidden as well.
    add_invoice_naming(new_row["sha256"], "cancelled");
    // A cancelled invoice still names the font, so its status does not free the font for deletion.
    // Both rows are then hidden and the visible list is empty.
    EXPECT_EQ(remove(new_row["id"]).dump(), R"({"deleted":false,"hidden":true})");
    EXPECT_EQ(list(false).size(), 0u);
    EXPECT_EQ(list(true).size(), 2u);
}

// Deleting a row and deleting its file are separate decisions: the file may go only when no other
// row has the same hash.
TEST_F(UserFontsTest, ReplacingAnUnusedFontDeletesItUnlessTheFileIsShared) {
    Bytes shared = font_named("Shared");
    Json now_row = import_ok(shared, "Now");
    Json gotham_row = import_ok(shared, "Gotham");
    EXPECT_EQ(stored(now_row), stored(gotham_row));  // one file, two rows

    // Replace "Now": its row goes, the file stays for "Gotham".
    Json replacement = import_ok(font_named("Other"), "Now");
    // The two rows are "Gotham" and the replacement. The old "Now" row is gone even from the list
    // with hidden fonts, because no invoice named it.
    EXPECT_EQ(list(true).size(), 2u);
    EXPECT_TRUE(std::filesystem::exists(stored(gotham_row)));

    // Remove "Gotham": row and now-unused file go.
    EXPECT_EQ(remove(gotham_row["id"]).dump(), R"({"deleted":true,"hidden":false})");
    EXPECT_FALSE(std::filesystem::exists(stored(gotham_row)));
    EXPECT_EQ(app.err(app.call("get_user_font_bytes", {{"sha256", gotham_row["sha256"]}})),
              "This font is not in the font library");

    // Replace the remaining one: deleted with its file after the commit.
    Json third = import_ok(font_named("Third"), "Now");
    // No other row used the replacement's content, so its file goes together with its row.
    EXPECT_FALSE(std::filesystem::exists(stored(replacement)));
    ASSERT_EQ(list(true).size(), 1u);
    EXPECT_EQ(list(true)[0]["id"], third["id"]);

    EXPECT_EQ(app.err(app.call("remove_user_font", {{"id", 999}})), "Font not found");
}

// Slot values come from the headers when they are given and otherwise from the font itself, which
// here says weight 600 and italic.
TEST_F(UserFontsTest, SlotsFollowHeadersOrTheInspection) {
    // Weight and style headers, clamping and the inspected fallbacks.
    struct Case {
        Headers headers;
        std::int64_t weight;
        std::string style;
    };
    // Out-of-range weights are clamped, 1000 to 900 and 0 to 100. Spaces around a number and a
    // leading plus are accepted, and an empty header counts as absent, so the last case falls back
    // to 600.
    std::vector<Case> cases = {
        {{{"x-weight", "1000"}}, 900, "italic"},
        {{{"x-weight", "0"}}, 100, "italic"},
        {{{"x-weight", " 700 "}, {"x-style", "normal"}}, 700, "normal"},
        {{{"x-weight", "+300"}, {"x-style", ""}}, 300, "italic"},
        {{{"x-weight", ""}}, 600, "italic"},
    };
    Bytes italic600 = font_named("Slots", 600, true);
    for (const auto& c : cases) {
        // A new app for each case keeps an earlier import of the same bytes from affecting the row
        // that is returned.
        TestApp fresh;
        Headers h = c.headers;
        h["x-face"] = "Now";
        // The spaces are deliberate: the confirmation is trimmed before it is compared.
        h["x-licence-ack"] = " true ";
        Json row = fresh.ok(fresh.call_raw("import_font", italic600, h));
        EXPECT_EQ(row["weight"], c.weight);
        EXPECT_EQ(row["style"], c.style);
    }
    // Clamping applies only to values that parse. 1000 becomes 900, but 70000 is refused as not
    // being a number, as are signs without digits, negative values and fractions.
    for (std::string bad : {"-5", "12.5", "70000", "abc", "+", "99999999999"}) {
        EXPECT_EQ(app.err(import(italic600, "Now", {{"x-weight", bad}})), "x-weight must be a number") << bad;
    }
    // Style values are matched by case, so "Italic" is an error and does not fall back to the
    // font's own style.
    EXPECT_EQ(app.err(import(italic600, "Now", {{"x-style", "Italic"}})), "x-style must be normal or italic");
}

// When a request has several faults, the order of the checks decides which message the user sees,
// so these cases combine faults on purpose.
TEST_F(UserFontsTest, RefusalsInOrder) {
    Bytes b = font_named("A");
    const std::string faces = "Fonts can be imported for Now, Gotham, Open Sauce One only";
    // app.call passes JSON arguments instead of raw bytes, so the face given there is not looked
    // at.
    EXPECT_EQ(app.err(app.call("import_font", {{"x-face", "Now"}})), "Expected a raw binary request body");
    EXPECT_EQ(app.err(app.call_raw("import_font", b, {{"x-licence-ack", "true"}})), "Missing x-face header");
    // The header is percent-decoded first. Byte FF never occurs in UTF-8, and the C3 below is a
    // lead byte with nothing after it.
    EXPECT_EQ(app.err(app.call_raw("import_font", b, {{"x-face", "Now%FF"}})), "The path header is not valid UTF-8");
    EXPECT_EQ(app.err(app.call_raw("import_font", b, {{"x-face", "Now"}, {"x-file-name", "%C3"}})),
              "The path header is not valid UTF-8");
    // The face comes before the licence, the licence before the inspection.
    EXPECT_EQ(app.err(app.call_raw("import_font", Bytes{1, 2}, {{"x-face", "gotham"}})), faces);
    // The doubled space is kept and compared, so a face must match its listed name exactly.
    EXPECT_EQ(app.err(import(Bytes{1, 2}, "Open  Sauce One")), faces);
    const std::string licence = "Confirm that you hold a licence for this font before importing it";
    EXPECT_EQ(app.err(app.call_raw("import_font", Bytes{1, 2}, {{"x-face", "Gotham"}})), licence);
    for (std::string v : {"TRUE", "1", "yes", ""}) {
        EXPECT_EQ(app.err(app.call_raw("import_font", b, {{"x-face", "Gotham"}, {"x-licence-ack", v}})), licence) << v;
    }
    EXPECT_EQ(app.err(import(Bytes{1, 2}, "Gotham")), "This is not a font file (it is too small)");
    // Gives a well-formed WOFF the signature of a font collection, so the refusal comes from the
    // font type and not from damage.
    SfntBuilder ttc = minimal_font();
    ttc.signature = "ttcf";
    Bytes packed = woff_from_font(ttc);
    EXPECT_EQ(app.err(import(packed, "Gotham")), "The WOFF file does not hold a TrueType or OpenType font.");
    EXPECT_EQ(list(true).size(), 0u);
    // The fonts folder is created by the first successful import, so its absence shows that no
    // refused request got as far as writing.
    EXPECT_FALSE(std::filesystem::exists(app.dirs().local_data_dir / "fonts"));

    // Percent-encoded face with a space.
    EXPECT_EQ(import_ok(b, "Open Sauce One")["face"], "Open Sauce One");
}

TEST_F(UserFontsTest, ReadingBytes) {
    Json row = import_ok(font_named("A"), "Now");
    std::string sha = row["sha256"];
    // The hash is looked up as exact text, so an upper-case copy is unknown, just like the path in
    // the next call.
    EXPECT_EQ(app.err(app.call("get_user_font_bytes", {{"sha256", to_upper_ascii(sha)}})),
              "This font is not in the font library");
    EXPECT_EQ(app.err(app.call("get_user_font_bytes", {{"sha256", "../../etc/passwd"}})),
              "This font is not in the font library");
    // rfind with position 0 tests for a prefix, which leaves the rest of the argument error open.
    EXPECT_EQ(app.err(app.call("get_user_font_bytes", Json::object())).rfind("invalid args `sha256`", 0), 0u);

    std::filesystem::remove(stored(row));
    // A directory at the file's path exists but cannot be read as a file, which separates the read
    // error from the "missing" message.
    std::filesystem::create_directories(stored(row));
    std::string e = app.err(app.call("get_user_font_bytes", {{"sha256", sha}}));
    EXPECT_EQ(e.rfind("Could not read the font file: ", 0), 0u) << e;
}

// Imports in a mixed order, so neither insertion order nor id order gives the expected result.
// Rows sort by face, then weight, then style. The two "Now" fonts differ only in style and both
// stay visible, so style is part of the slot.
TEST_F(UserFontsTest, ListsInSlotOrder) {
    import_ok(font_named("G7"), "Gotham", {{"x-weight", "700"}});
    import_ok(font_named("N4"), "Now", {{"x-weight", "400"}, {"x-style", "italic"}});
    import_ok(font_named("G3"), "Gotham", {{"x-weight", "300"}});
    import_ok(font_named("N4n"), "Now", {{"x-weight", "400"}});
    Json rows = app.ok("list_user_fonts");  // includeHidden absent; "italic" sorts before "normal"
    std::vector<std::string> order;
    for (const auto& r : rows) order.push_back(r["familyName"]);
    EXPECT_EQ(order, (std::vector<std::string>{"Acme G3", "Acme G7", "Acme N4", "Acme N4n"}));
    // An explicit null is accepted and treated like an absent argument.
    EXPECT_EQ(app.ok("list_user_fonts", {{"includeHidden", nullptr}}).size(), 4u);
}

TEST(FontFileName, Sanitizing) {
    // Folders are cut at either kind of slash, control characters are dropped, and a name left
    // empty or blank becomes "font". Spaces around a real name are kept. The literal is split
    // after \x7f because the "d" would otherwise be read as part of the hex escape.
    std::vector<std::pair<std::string, std::string>> cases = {
        {"Acme.ttf", "Acme.ttf"},
        {"C:\\Users\\me\\Fonts\\Acme Bold.otf", "Acme Bold.otf"},
        {"/home/me/a/b.woff", "b.woff"},
        {"dir/", "font"},
        {"   ", "font"},
        {"", "font"},
        {"a\tb\nc\x7f" "d\u0085e.ttf", "abcde.ttf"},
        {" spaced .ttf ", " spaced .ttf "},
        {std::string(200, 'x'), std::string(120, 'x')},
        {std::string(130, 'x') + "\t", std::string(120, 'x')},
    };
    // 120 characters, not bytes.
    std::string devanagari;
    // This letter takes three bytes in UTF-8. Cutting at 120 bytes would keep 40 letters, while
    // the expected 120 letters are 360 bytes.
    for (int i = 0; i < 130; ++i) devanagari += "\u0915";
    std::string expected;
    for (int i = 0; i < 120; ++i) expected += "\u0915";
    cases.push_back({devanagari, expected});
    for (const auto& [in, out] : cases) EXPECT_EQ(sanitize_font_file_name(in), out) << in;
}

TEST(FontFilePath, RefusesMalformedHashes) {
    std::string h(64, 'a');
    EXPECT_EQ(font_file_path("/l", h, "otf"), std::filesystem::path("/l/fonts/" + h + ".otf"));
    EXPECT_EQ(font_file_path("/l", h, "ttf"), std::filesystem::path("/l/fonts/" + h + ".ttf"));
    // Too short, upper case, a slash in place of a digit, and empty. The hash becomes part of a
    // path, so anything but 64 lower-case hex digits must throw.
    for (std::string bad : {std::string(63, 'a'), std::string(64, 'A'), std::string(63, 'a') + "/", std::string()}) {
        EXPECT_THROW(font_file_path("/l", bad, "ttf"), AppError);
    }
}

}  // namespace
}  // namespace tovrin
