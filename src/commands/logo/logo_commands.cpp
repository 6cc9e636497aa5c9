// The logo commands: import_logo and save_logo_bytes derive and store a logo's images without
// touching the database; ensure_logo_derived and remove_logo work on the settings row under the
// connection lock and answer the settings.
#include <filesystem>
#include <system_error>

#include "commands/command_layer.hpp"
#include "store/settings_record.hpp"
#include "logo/derive_missing_logo.hpp"
#include "logo/logo_error.hpp"
#include "logo/logo_pipeline.hpp"
#include "util/digest.hpp"
#include "util/file_ops.hpp"

namespace tovrin {

namespace {

namespace fs = std::filesystem;

// Base64 text longer than this decodes to more than 20 MB.
constexpr std::size_t kMaxLogoBase64Chars = 27962032;

Answer import_logo(CommandContext& ctx) {
    const std::string source = ctx.text("sourcePath");
    const fs::path data_dir = ctx.state().data_dir();
    std::error_code ec;
    const auto size = fs::file_size(fs::path(source), ec);
    if (ec) throw AppError(io_error_text(ec));
    if (size > logo::kMaxLogoBytes) logo::fail_logo(logo::LogoError::TooLarge);
    const std::vector<std::uint8_t> bytes = read_file_bytes(fs::path(source));
    return logo::logo_paths_to_json(logo::derive_logo_images(data_dir, bytes, std::nullopt));
}

Answer save_logo_bytes(CommandContext& ctx) {
    ctx.text("fileName");  // read for its argument check; the name plays no part
    const std::string data = ctx.text("dataBase64");
    const fs::path data_dir = ctx.state().data_dir();
    if (data.size() > kMaxLogoBase64Chars) logo::fail_logo(logo::LogoError::TooLarge);
    const std::vector<std::uint8_t> bytes = base64_decode(data);
    return logo::logo_paths_to_json(logo::derive_logo_images(data_dir, bytes, std::nullopt));
}

Answer ensure_logo_derived(CommandContext& ctx) {
    AppState& state = ctx.state();
    return state.db.with([&](db::Connection& c) {
        logo::derive_missing_logo(c, state.data_dir());
        return settings_to_json(load_settings(c));
    });
}

Answer remove_logo(CommandContext& ctx) {
    return ctx.state().db.with([&](db::Connection& c) {
        c.execute(
            "UPDATE app_settings SET logo_path = NULL, logo_original_path = NULL, logo_knockout_path = NULL, "
            "logo_meta = '', logo_includes_name = 'auto' WHERE id = 1");
        return settings_to_json(load_settings(c));
    });
}

}  // namespace

TOVRIN_COMMAND("import_logo", import_logo);
TOVRIN_COMMAND("save_logo_bytes", save_logo_bytes);
TOVRIN_COMMAND("ensure_logo_derived", ensure_logo_derived);
TOVRIN_COMMAND("remove_logo", remove_logo);

}  // namespace tovrin
