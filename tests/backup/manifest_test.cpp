// Manifest text, its reader, and the rules every backup entry name must pass.
#include <gtest/gtest.h>

#include "backup_fixture.hpp"
#include "backup/manifest.hpp"
#include "util/app_error.hpp"

namespace tovrin::test {
namespace {

using backup::Manifest;

// Returns "" when f throws nothing, so an empty string means accepted. Exceptions other than
// AppError pass through and fail the test.
std::string error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const AppError& e) {
        return e.what();
    }
    return "";
}

TEST(Manifest, LayoutOfAnEmptyListAndEscapes) {
    // The expected text fixes the key order, the two-space indent, "[]" for an empty list and the
    // absence of a final newline.
    Manifest m{"tovrin.backup.v1", "1.2.0", 12, "2026-03-01T10:15:30.250+05:30", {}};
    EXPECT_EQ(backup::serialize_manifest(m),
              "{\n  \"format\": \"tovrin.backup.v1\",\n  \"app_version\": \"1.2.0\",\n  \"schema_version\": 12,\n"
              "  \"created_at\": \"2026-03-01T10:15:30.250+05:30\",\n  \"files\": []\n}");
    // The path mixes a quote, a backslash, control characters and a non-ASCII letter. The size is
    // 2^64 - 1, which a signed integer or a double cannot hold exactly.
    m.files.push_back({"assets/a\"b\\c/\x01\x1f\b\t\n\f\r é.png", std::string(64, 'a'), 18446744073709551615ull});
    std::string text = backup::serialize_manifest(m);
    EXPECT_NE(text.find(R"("path": "assets/a\"b\\c/\u0001\u001f\b\t\n\f\r é.png")"), std::string::npos) << text;
    // The newline directly after the number shows that "size" is the last key of its entry, with
    // no comma behind it.
    EXPECT_NE(text.find("\"size\": 18446744073709551615\n"), std::string::npos);
    Manifest back = backup::parse_manifest(text);
    EXPECT_EQ(back.files.at(0).path, m.files[0].path);
    EXPECT_EQ(back.files.at(0).size, m.files[0].size);
}

// The reader checks structure and types, not meaning: a format of "f" and a version of "v" parse
// without complaint, and refusing them is left to validate_manifest.
TEST(Manifest, ReaderRequiresEveryKeyAndRefusesRepeats) {
    const std::string good = manifest_text({listed("tovrin.db", "x")});
    EXPECT_NO_THROW(backup::parse_manifest(good));
    struct Case {
        std::string text;
        // A part of the expected message. For "{" it is empty, which find() matches in any text,
        // so there the test asks merely for some error.
        std::string error;
    } cases[] = {
        {R"({"format":"f","app_version":"v","schema_version":12,"created_at":"t"})", "missing field `files`"},
        {R"({"format":"f","format":"g","app_version":"v","schema_version":12,"created_at":"t","files":[]})",
         "duplicate field `format`"},
        {R"({"format":"f","app_version":"v","schema_version":"12","created_at":"t","files":[]})",
         "invalid type for `schema_version`"},
        {R"({"format":"f","app_version":"v","schema_version":12,"created_at":"t","files":[{"path":"tovrin.db","sha256":"a"}]})",
         "missing field `size`"},
        {R"({"format":"f","app_version":"v","schema_version":12,"created_at":"t","files":[{"path":"p","sha256":"a","size":-1}]})",
         "expected u64"},
        {"[1,2]", "invalid type"},
        {"{", ""},
    };
    for (const auto& c : cases) {
        std::string e = error_of([&] { backup::parse_manifest(c.text); });
        // Needed beside the next check: without it, the case with the empty expected text would
        // pass even if the parser accepted the input.
        EXPECT_FALSE(e.empty()) << c.text;
        EXPECT_NE(e.find(c.error), std::string::npos) << c.text << " -> " << e;
    }
    // Unknown keys are ignored.
    EXPECT_NO_THROW(backup::parse_manifest(
        R"({"extra":1,"format":"f","app_version":"v","schema_version":12,"created_at":"t","files":[]})"));
}

TEST(Manifest, EntryNameRules) {
    struct Case {
        // The expected reasons also fix the order of the rules: length, then characters, then path
        // components, then the known places. A name that breaks several reports the earliest, so
        // "assets\..\x" is a character problem, and "../x" is a traversal problem although it is
        // no Tovrin data file either.
        std::string name;
        const char* reason;  // nullptr: accepted
    } cases[] = {
        {"tovrin.db", nullptr},
        {"assets/logo.png", nullptr},
        {"archive/sub/x.pdf", nullptr},
        {"fonts/naïve.ttf", nullptr},
        {"assets/" + std::string(505, 'a'), nullptr},  // 512 bytes
        {"assets/" + std::string(506, 'a'), "empty or too long"},
        {"", "empty or too long"},
        {"/etc/passwd", "absolute, backslash, colon or control character"},
        {"assets\\..\\x", "absolute, backslash, colon or control character"},
        {"C:/x", "absolute, backslash, colon or control character"},
        {"assets/c:x.png", "absolute, backslash, colon or control character"},
        {"assets/a\nb", "absolute, backslash, colon or control character"},
        {"assets/a\x7f", "absolute, backslash, colon or control character"},
        {"assets/a\xc2\x85", "absolute, backslash, colon or control character"},  // U+0085
        {"assets/\xc3\xa9\xe2\x82\xac", nullptr},                                  // é€: bytes 0x82 are no control
        {"../x", "path traversal or invalid component"},
        {"assets/../../x", "path traversal or invalid component"},
        {"assets/./x", "path traversal or invalid component"},
        {"assets//x", "path traversal or invalid component"},
        {"assets/x/", "path traversal or invalid component"},
        {"assets/x.", "path traversal or invalid component"},
        {"assets/x ", "path traversal or invalid component"},
        {"Assets/x", "not a Tovrin data file"},
        {"assets", "not a Tovrin data file"},
        {"manifest.json", "not a Tovrin data file"},
        {"tovrin.db-wal", "not a Tovrin data file"},
        {"backups/x.zip", "not a Tovrin data file"},
    };
    for (const auto& c : cases) {
        // An empty optional means that the name is allowed; otherwise it holds the reason.
        auto problem = backup::entry_name_problem(c.name);
        if (c.reason == nullptr) {
            EXPECT_FALSE(problem) << c.name << ": " << problem.value_or("");
        } else {
            // An ASSERT, because the next line dereferences the optional.
            ASSERT_TRUE(problem) << c.name;
            EXPECT_EQ(*problem, c.reason) << c.name;
        }
    }
    // The throwing form wraps the same reason in a sentence and quotes the name.
    EXPECT_EQ(error_of([] { backup::check_backup_entry_name("../x"); }),
              "Unsafe file name in the backup (path traversal or invalid component): \"../x\"");
}

TEST(Manifest, Validation) {
    // Builds a valid manifest afresh for each call, applies one edit and returns the resulting
    // error, so each expectation below depends on its own change alone. The unedited manifest
    // passes even with "t" as its creation time.
    auto with = [](auto edit) {
        Manifest m{"tovrin.backup.v1", "1.2.0", 12, "t", {listed("tovrin.db", "db"), listed("assets/a.png", "a")}};
        edit(m);
        return error_of([&] { backup::validate_manifest(m); });
    };
    EXPECT_EQ(with([](Manifest&) {}), "");
    // The format has to match exactly; a single trailing space is enough to refuse it.
    EXPECT_EQ(with([](Manifest& m) { m.format = "tovrin.backup.v1 "; }), "Unsupported backup format \"tovrin.backup.v1 \"");
    EXPECT_EQ(with([](Manifest& m) { m.schema_version = 13; }),
              "This backup was made by a newer version of Tovrin (database version 13, this app supports up to 12). "
              "Update Tovrin first.");
    // Zero and negative versions share one message, whereas 13, one above the supported 12, gets
    // advice to update.
    EXPECT_EQ(with([](Manifest& m) { m.schema_version = 0; }), "The backup has no valid database version");
    EXPECT_EQ(with([](Manifest& m) { m.schema_version = -5; }), "The backup has no valid database version");
    // The repeated path is refused although digest and size are identical too.
    EXPECT_EQ(with([](Manifest& m) { m.files.push_back(listed("assets/a.png", "a")); }),
              "The backup lists \"assets/a.png\" twice");
    // 8,589,934,592 is 2^33 bytes, or 8 GiB. The limit is inclusive: this size passes, and one
    // byte more on the next line does not.
    EXPECT_EQ(with([](Manifest& m) { m.files[1].size = 8'589'934'592ull; }), "");
    EXPECT_EQ(with([](Manifest& m) { m.files[1].size = 8'589'934'593ull; }), "\"assets/a.png\" is larger than the allowed size");
    // G is the first letter beyond the hexadecimal digits, so the length of 64 is right and the
    // character alone is wrong. Upper-case A is accepted below.
    EXPECT_EQ(with([](Manifest& m) { m.files[1].sha256 = std::string(64, 'G'); }),
              "\"assets/a.png\" has an invalid checksum in the manifest");
    EXPECT_EQ(with([](Manifest& m) { m.files[1].sha256 = std::string(64, 'A'); }), "");
    EXPECT_EQ(with([](Manifest& m) {
                  // Each size stays below the 8 GiB limit for one file and the names differ, so
                  // neither of those rules fires. It is the sum, nine times 8,000,000,000 or 72
                  // GB, that is refused.
                  for (int i = 0; i < 9; ++i) m.files.push_back({"assets/" + std::to_string(i), std::string(64, 'a'), 8'000'000'000ull});
              }),
              "The backup is larger than the allowed size");
    // The database is the first entry of the list, so erasing begin() leaves the asset alone.
    EXPECT_EQ(with([](Manifest& m) { m.files.erase(m.files.begin()); }), "The backup contains no database");
    EXPECT_EQ(with([](Manifest& m) { m.files[1].path = "assets/../x"; }),
              "Unsafe file name in the backup (path traversal or invalid component): \"assets/../x\"");
    EXPECT_EQ(with([](Manifest& m) {
                  // Growing from 2 to 200,001 entries adds 199,999 copies of one path. The loop
                  // then renames the copies from index 2 on, so that the count is the fault and
                  // not a duplicate.
                  m.files.resize(200'001, listed("assets/x", ""));
                  for (std::size_t i = 2; i < m.files.size(); ++i) m.files[i].path = "assets/" + std::to_string(i);
              }),
              "The backup lists too many files");
}

}  // namespace
}  // namespace tovrin::test
