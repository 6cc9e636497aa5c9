// The image-asset commands: import_asset, save_asset_bytes, remove_asset, read_asset_data_uri.
// They use only the data folder and never take the database lock.
#include <system_error>

#include "commands/command_layer.hpp"
#include "assets/asset_store.hpp"
#include "util/digest.hpp"
#include "util/file_ops.hpp"

namespace tovrin {

namespace {

// The file is read in full before store_asset_image runs, so a failed read stores nothing. The
// kind string is passed on unchecked by this function.
Answer import_asset(CommandContext& ctx) {
    std::string source = ctx.text("sourcePath");
    std::string kind = ctx.text("kind");
    fs::path data_dir = ctx.state().data_dir();
    std::vector<std::uint8_t> bytes = read_file_bytes(fs::path(source));
    return Json(store_asset_image(data_dir, kind, bytes));
}

Answer save_asset_bytes(CommandContext& ctx) {
    std::string kind = ctx.text("kind");
    ctx.text("fileName");  // read for its argument check; the name plays no part
    std::string data = ctx.text("dataBase64");
    fs::path data_dir = ctx.state().data_dir();
    std::vector<std::uint8_t> bytes = base64_decode(data);
    return Json(store_asset_image(data_dir, kind, bytes));
}

// A path with nothing behind it answers null before resolve_asset_path is asked, so removing the
// same asset twice succeeds both times.
Answer remove_asset(CommandContext& ctx) {
    std::string path = ctx.text("path");
    fs::path data_dir = ctx.state().data_dir();
    fs::path given{path};
    fs::path candidate = given.is_absolute() ? given : data_dir / given;
    std::error_code ec;
    // symlink_status looks at the link itself, so a link whose target is gone still counts as
    // present and goes on to the resolving step.
    auto st = fs::symlink_status(candidate, ec);
    if (!fs::exists(st)) return Json(nullptr);
    fs::path resolved = resolve_asset_path(data_dir, path);
    // fs::remove returns false with a clear error code when the file has vanished since the check.
    // Only false together with an error code is a failure.
    if (!fs::remove(resolved, ec) && ec) throw AppError(io_error_text(ec));
    return Json(nullptr);
}

Answer read_asset_data_uri(CommandContext& ctx) {
    std::string path = ctx.text("path");
    fs::path data_dir = ctx.state().data_dir();
    fs::path resolved = resolve_asset_path(data_dir, path);
    std::vector<std::uint8_t> bytes = read_file_bytes(resolved);
    // The MIME type in the URI comes from the bytes just read, not from the extension in the path.
    AssetImageKind k = sniff_asset_image(bytes);
    return Json(std::string("data:") + k.mime + ";base64," + base64_encode(bytes));
}

}  // namespace

TOVRIN_COMMAND("import_asset", import_asset);
TOVRIN_COMMAND("save_asset_bytes", save_asset_bytes);
TOVRIN_COMMAND("remove_asset", remove_asset);
TOVRIN_COMMAND("read_asset_data_uri", read_asset_data_uri);

}  // namespace tovrin
