/*
 * Serves the web files built into the program from a registered table of Brotli-compressed
 * entries. A request path is cut, decoded and checked against a short list of folders, then
 * matched to an entry, whose contents are decompressed on first use and kept. The kept bytes are
 * shared by request threads and an optional warming thread, under one lock for the map and one per
 * file. Registration has to come first: the table itself has no lock, and registering again drops
 * all kept contents.
 */
#include "app/embedded_assets.hpp"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include <brotli/decode.h>

#include "util/app_error.hpp"
#include "util/text.hpp"

namespace tovrin {

namespace {

// Points at the caller's array without copying it, so the array must live as long as files are
// served.
struct Table {
    const EmbeddedFile* files = nullptr;
    std::size_t count = 0;
};

Table& table() {
    static Table t;
    return t;
}

// One file's decompressed bytes; its own lock, so that a request for one file never waits for
// the decompression of another.
struct Kept {
    std::mutex lock;
    bool ready = false;
    std::string bytes;
};

// Keyed by the entry's address, so look-ups must pass the table's own entry, not a copy. Each Kept
// sits behind a pointer and stays in place while other files are added.
struct KeptFiles {
    std::mutex lock;
    std::map<const EmbeddedFile*, std::unique_ptr<Kept>> files;
};

KeptFiles& kept_files() {
    static auto* k = new KeptFiles;  // never destroyed: a warming thread may outlive main
    return *k;
}

std::string decompress(const EmbeddedFile& file) {
    if (file.original_size == 0) return {};
    std::string out(file.original_size, '\0');
    // Goes in as the room available and comes back as the bytes written, so a stream that yields
    // less than the recorded size is caught as well.
    std::size_t decoded = out.size();
    auto* dest = reinterpret_cast<std::uint8_t*>(out.data());
    if (BrotliDecoderDecompress(file.size, file.data, &decoded, dest) != BROTLI_DECODER_RESULT_SUCCESS ||
        decoded != file.original_size) {
        fail("The built-in file {} is damaged", file.path);
    }
    return out;
}

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

}  // namespace

void register_embedded_files(const EmbeddedFile* files, std::size_t count) {
    table().files = files;
    table().count = count;
    std::lock_guard guard(kept_files().lock);
    // References handed out by embedded_file_contents end here, so no request may still be using
    // one.
    kept_files().files.clear();
}

std::size_t embedded_file_count() { return table().count; }

std::optional<std::string> served_asset_path(std::string_view request_path) {
    std::string_view p = request_path;
    // The query is cut before decoding, so an encoded question mark stays part of the name:
    // "/assets/app.js?v=2" becomes "/assets/app.js".
    if (auto cut = p.find_first_of("?#"); cut != std::string_view::npos) p = p.substr(0, cut);
    std::string path = percent_decode(p);
    if (path.empty() || path == "/") path = "/index.html";
    // Checked after decoding, so "/assets/%2e%2e/x" is refused just like its plain form. A name
    // such as "a..b" is refused too.
    if (path.find("..") != std::string::npos || path.find('\\') != std::string::npos ||
        path.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    if (path == "/index.html") return path;
    for (std::string_view folder : {"/assets/", "/fonts/", "/brand/", "/templates/"}) {
        // The length test turns away a bare folder such as "/fonts/".
        if (starts_with(path, folder) && path.size() > folder.size()) return path;
    }
    return std::nullopt;
}

const EmbeddedFile* find_embedded_file(std::string_view request_path) {
    auto path = served_asset_path(request_path);
    if (!path) return nullptr;
    const Table& t = table();
    for (std::size_t i = 0; i < t.count; ++i) {
        if (*path == t.files[i].path) return &t.files[i];
    }
    return nullptr;
}

const std::string& embedded_file_contents(const EmbeddedFile& file) {
    Kept* kept = nullptr;
    {
        // The map lock covers just the look-up. Decompression runs under the file's own lock,
        // where a second caller for the same file waits and then finds it ready. If decompression
        // throws, ready stays false and the next call tries again.
        std::lock_guard guard(kept_files().lock);
        auto& slot = kept_files().files[&file];
        if (!slot) slot = std::make_unique<Kept>();
        kept = slot.get();
    }
    std::lock_guard guard(kept->lock);
    if (!kept->ready) {
        kept->bytes = decompress(file);
        kept->ready = true;
    }
    return kept->bytes;
}

void warm_embedded_files() {
    // The thread gets its own copy of the pointer and count, as this function returns before the
    // work is done.
    const Table t = table();
    if (t.count == 0) return;
    std::thread([t] {
        for (std::size_t i = 0; i < t.count; ++i) {
            try {
                embedded_file_contents(t.files[i]);
            } catch (const AppError&) {
                // A damaged file is reported when the page asks for it.
            }
        }
    }).detach();
}

std::string_view mime_type_for_path(std::string_view path) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 22> types{{
        {".html", "text/html"},
        {".js", "text/javascript"},
        {".mjs", "text/javascript"},
        {".css", "text/css"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".svg", "image/svg+xml"},
        {".png", "image/png"},
        {".jpg", "image/jpeg"},
        {".jpeg", "image/jpeg"},
        {".webp", "image/webp"},
        {".gif", "image/gif"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
        {".woff", "font/woff"},
        {".ttf", "font/ttf"},
        {".otf", "font/otf"},
        {".wasm", "application/wasm"},
        {".txt", "text/plain"},
        {".pdf", "application/pdf"},
        {".xml", "application/xml"},
        {".webmanifest", "application/manifest+json"},
    }};
    auto dot = path.rfind('.');
    auto slash = path.rfind('/');
    // A dot before the last slash belongs to a folder: "/fonts/v1.2/readme" has no extension.
    // "/brand/Logo.PNG" gives ".png" after lowering and so image/png.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
        return "application/octet-stream";
    }
    std::string ext = to_lower_ascii(path.substr(dot));
    for (const auto& [e, type] : types) {
        if (ext == e) return type;
    }
    return "application/octet-stream";
}

}  // namespace tovrin
