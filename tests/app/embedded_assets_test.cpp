/*
 * Checks how a request path becomes the bytes of a file built into the program: the path rules,
 * the type chosen from the extension, and the lookup with Brotli decompression. The last test
 * packs its own page with compress and registers a small table, so it needs no real page files.
 * Registration has to come before the lookups it checks, because they search the registered
 * entries.
 */
#include <gtest/gtest.h>

#include <brotli/encode.h>

#include <string>
#include <vector>

#include "app/embedded_assets.hpp"
#include "util/app_error.hpp"

namespace tovrin {
namespace {

std::string compress(const std::string& s) {
    std::string out(BrotliEncoderMaxCompressedSize(s.size()) + 16, '\0');
    // Goes in as the room available and comes back as the packed size; resize then drops the
    // unused tail, because the test passes packed.size() as the length of the stream.
    std::size_t n = out.size();
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, s.size(),
                          reinterpret_cast<const uint8_t*>(s.data()), &n, reinterpret_cast<uint8_t*>(out.data()));
    out.resize(n);
    return out;
}

TEST(EmbeddedAssets, ServesOnlyThePageAndItsFolders) {
    struct Case {
        const char* request;
        const char* served;  // nullptr: refused
    };
    // A query or fragment is cut off and %20 is decoded in the answer. Both spellings of "..", a
    // bare folder, a backslash and paths outside the served folders must be refused.
    const Case cases[] = {
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/index.html?token=abc", "/index.html"},
        {"/assets/index-1.js#x", "/assets/index-1.js"},
        {"/fonts/ibm-plex-sans/IBMPlexSans-Bold.ttf", "/fonts/ibm-plex-sans/IBMPlexSans-Bold.ttf"},
        {"/brand/favicon-32.png", "/brand/favicon-32.png"},
        {"/templates/classic.png", "/templates/classic.png"},
        {"/brand/a%20b.png", "/brand/a b.png"},
        {"/assets/", nullptr},
        {"/assets/../index.html", nullptr},
        {"/assets/%2e%2e/secret", nullptr},
        {"/vite.svg", nullptr},
        {"/ipc/get_settings", nullptr},
        {"/assets\\x.js", nullptr},
    };
    for (const auto& c : cases) {
        auto got = served_asset_path(c.request);
        if (c.served == nullptr) {
            EXPECT_FALSE(got) << c.request;
        } else {
            // Ends the test on a refusal, because the next line dereferences the result.
            ASSERT_TRUE(got) << c.request;
            EXPECT_EQ(*got, c.served) << c.request;
        }
    }
}

// The extension is matched without regard to case, and a dot in a folder name, as in /a.b/file,
// does not start one.
TEST(EmbeddedAssets, MimeTypesByExtension) {
    EXPECT_EQ(mime_type_for_path("/index.html"), "text/html");
    EXPECT_EQ(mime_type_for_path("/assets/a.JS"), "text/javascript");
    EXPECT_EQ(mime_type_for_path("/assets/a.css"), "text/css");
    EXPECT_EQ(mime_type_for_path("/fonts/manifest.json"), "application/json");
    EXPECT_EQ(mime_type_for_path("/fonts/x.woff2"), "font/woff2");
    EXPECT_EQ(mime_type_for_path("/fonts/x.ttf"), "font/ttf");
    EXPECT_EQ(mime_type_for_path("/brand/kelmarcis-glyph.svg"), "image/svg+xml");
    EXPECT_EQ(mime_type_for_path("/brand/favicon.ico"), "image/x-icon");
    EXPECT_EQ(mime_type_for_path("/assets/worker.mjs"), "text/javascript");
    EXPECT_EQ(mime_type_for_path("/fonts/OFL"), "application/octet-stream");
    EXPECT_EQ(mime_type_for_path("/a.b/file"), "application/octet-stream");
}

TEST(EmbeddedAssets, FindsAndDecompressesRegisteredFiles) {
    const std::string page = "<!doctype html><title>Tovrin</title>" + std::string(5000, 'x');
    const std::string packed = compress(page);
    // Half of a valid stream, so that decompression has to fail.
    const std::string damaged = packed.substr(0, packed.size() / 2);
    // The entries point into packed and damaged, so both strings must stay alive and unchanged
    // while the table is used. The last number is the unpacked size.
    const EmbeddedFile files[] = {
        {"/index.html", reinterpret_cast<const unsigned char*>(packed.data()), packed.size(), page.size()},
        {"/assets/broken.js", reinterpret_cast<const unsigned char*>(damaged.data()), damaged.size(), page.size()},
        {"/brand/empty.svg", reinterpret_cast<const unsigned char*>(""), 0, 0},
    };
    const std::size_t before = embedded_file_count();
    const EmbeddedFile* previous = before > 0 ? find_embedded_file("/index.html") : nullptr;
    (void)previous;
    register_embedded_files(files, 3);
    const EmbeddedFile* f = find_embedded_file("/?token=1");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(embedded_file_contents(*f), page);
    // Kept: a second request answers the same bytes, not a new copy.
    EXPECT_EQ(&embedded_file_contents(*f), &embedded_file_contents(*find_embedded_file("/index.html")));
    EXPECT_EQ(find_embedded_file("/assets/missing.js"), nullptr);
    // A damaged file stays an error on every request.
    EXPECT_THROW(embedded_file_contents(*find_embedded_file("/assets/broken.js")), AppError);
    EXPECT_THROW(embedded_file_contents(*find_embedded_file("/assets/broken.js")), AppError);
    // Zero bytes are not a Brotli stream, yet this entry must answer empty text rather than throw.
    EXPECT_EQ(embedded_file_contents(*find_embedded_file("/brand/empty.svg")), "");
    register_embedded_files(nullptr, 0);
}

}  // namespace
}  // namespace tovrin
