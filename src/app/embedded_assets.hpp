#pragma once
// The front-end files compiled into the program (brotli-compressed at build time by
// cmake/embed_ui.cmake) and their lookup by request path. The window and the test host serve
// the same files.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tovrin {

struct EmbeddedFile {
    const char* path;          // "/index.html", "/assets/index-abc.js" ...
    const unsigned char* data; // brotli-compressed bytes
    std::size_t size;          // compressed size
    std::size_t original_size; // size after decompression
};

// Called once by the generated table of the build (before main); a later call replaces it.
void register_embedded_files(const EmbeddedFile* files, std::size_t count);
std::size_t embedded_file_count();

// The file of a request path ("/" means "/index.html"; a query or fragment is ignored). Only
// "/index.html" and the folders /assets/, /fonts/, /brand/ and /templates/ are served.
const EmbeddedFile* find_embedded_file(std::string_view request_path);

// The decompressed bytes, kept for the rest of the process: the first call (from whichever thread)
// decompresses, later calls answer the same bytes without copying them. Throws AppError when the
// stored data are damaged. Registering a table again forgets what was kept.
const std::string& embedded_file_contents(const EmbeddedFile& file);

// Decompresses every registered file on a background thread, so that the page's first requests
// find their bytes ready instead of decompressing them on the thread that answers the page.
void warm_embedded_files();

// The MIME type by file extension, e.g. "text/javascript" for ".js".
std::string_view mime_type_for_path(std::string_view path);

// The request path without query or fragment, "/" mapped to "/index.html"; nothing when the
// path leaves the served folders or holds "..".
std::optional<std::string> served_asset_path(std::string_view request_path);

}  // namespace tovrin
