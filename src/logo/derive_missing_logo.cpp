/*
 * Reads the logo settings, derives the images from the stored file and records the results in one
 * final update.
 */
#include "logo/derive_missing_logo.hpp"

#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "assets/asset_store.hpp"
#include "logo/logo_error.hpp"
#include "logo/logo_pipeline.hpp"
#include "util/file_ops.hpp"
#include "util/text.hpp"

namespace tovrin::logo {

bool derive_missing_logo(db::Connection& c, const std::filesystem::path& data_dir) {
    auto [logo_path, logo_meta] = c.query_row(
        "SELECT logo_path, logo_meta FROM app_settings WHERE id = 1",
        [](const db::Row& r) { return std::pair{r.opt_text(0), r.text(1)}; });
    // Filled measurements mark a logo as done, so repeated calls do no work twice.
    if (!logo_path || is_blank(*logo_path) || !logo_meta.empty()) return false;

    const std::filesystem::path file = resolve_asset_path(data_dir, *logo_path);
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    // On failure file_size returns the largest possible value, so without the ec test an
    // unreadable file would be called too large; the error is left to the read below.
    if (!ec && size > kMaxLogoBytes) fail_logo(LogoError::TooLarge);  // not read into memory
    const std::vector<std::uint8_t> bytes = read_file_bytes(file);
    // The stored file is kept as the original, while logo_path moves to the print image.
    const std::string original = portable_asset_path(data_dir, *logo_path);

    const LogoPaths paths = derive_logo_images(data_dir, bytes, original);
    c.execute(
        "UPDATE app_settings SET logo_path = ?1, logo_original_path = ?2, logo_knockout_path = ?3, logo_meta = ?4 "
        "WHERE id = 1",
        paths.print_path, paths.original_path, paths.knockout_path, logo_metrics_json(paths.metrics));
    return true;
}

}  // namespace tovrin::logo
