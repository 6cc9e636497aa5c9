// The export-file commands: write_export_file, get_last_export_dir, open_file, reveal_in_folder.
#include "commands/command_layer.hpp"
#include "files/export_files.hpp"

namespace tovrin {
namespace {

TOVRIN_COMMAND("write_export_file", [](CommandContext& ctx) -> Answer {
    // The body is taken over before the connection is, so the handler owns the bytes for as long
    // as the write lasts.
    Bytes bytes = ctx.take_body();
    AppState& state = ctx.state();
    // write_export_file gets the connection as well as the path and bytes, so the whole export
    // runs inside with().
    return state.db.with([&](db::Connection& c) -> Answer {
        std::string path = ctx.text_header("x-path");
        return Json(write_export_file(c, state.dirs, path, bytes));
    });
});

TOVRIN_COMMAND("get_last_export_dir", [](CommandContext& ctx) -> Answer {
    AppState& state = ctx.state();
    // Only looks the folder up; it takes no arguments from the request.
    return state.db.with([&](db::Connection& c) -> Answer { return Json(last_export_dir(c)); });
});

TOVRIN_COMMAND("open_file", [](CommandContext& ctx) -> Answer {
    std::string path = ctx.text("path");
    // Runs before the opener is fetched, so a path that fails this check never reaches the
    // desktop.
    check_path_exists(path);
    open_existing_path(ctx.shell().opener(), path);
    return Json(nullptr);
});

TOVRIN_COMMAND("reveal_in_folder", [](CommandContext& ctx) -> Answer {
    std::string path = ctx.text("path");
    // Same order as in open_file: the check comes first, then the opener. The null answer says
    // only that the call returned without an error.
    check_path_exists(path);
    reveal_existing_path(ctx.shell().opener(), path);
    return Json(nullptr);
});

}  // namespace
}  // namespace tovrin
