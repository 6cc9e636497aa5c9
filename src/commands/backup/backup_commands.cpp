// The backup and restore commands.
#include <filesystem>

#include "commands/command_layer.hpp"
#include "backup/auto_backup.hpp"
#include "backup/backup_status.hpp"
#include "backup/backup_writer.hpp"
#include "backup/restore_staging.hpp"
#include "util/clock.hpp"

namespace tovrin::backup {
namespace {

// The work passed to run_blocking returns nothing, so the result is declared outside and filled by
// reference. That holds because run_blocking waits for the work and rethrows its exception, so the
// conversion to JSON is reached only after a completed backup.
TOVRIN_COMMAND("create_backup", [](CommandContext& ctx) -> Answer {
    const std::filesystem::path dest = ctx.text("dest");
    const DataDirs dirs = ctx.dirs();
    BackupResult result;
    ctx.run_blocking([&] { result = write_backup_archive(dirs, dest, now()); });
    return backup_result_to_json(result);
});

TOVRIN_COMMAND("restore_backup", [](CommandContext& ctx) -> Answer {
    const std::filesystem::path path = ctx.text("path");
    const DataDirs dirs = ctx.dirs();
    PendingRestore pending;
    ctx.run_blocking([&] { pending = stage_restore(path, dirs, now()); });
    return pending_restore_to_json(pending);
});

TOVRIN_COMMAND("cancel_pending_restore", [](CommandContext& ctx) -> Answer {
    cancel_pending_restore(ctx.dirs());
    return Json(nullptr);
});

// The lock covers only the reading of the flag; the status itself is put together after it is
// released.
TOVRIN_COMMAND("get_backup_status", [](CommandContext& ctx) -> Answer {
    AppState& state = ctx.state();
    const bool on = state.db.with([](db::Connection& c) { return load_auto_backup_flag(c); });
    return backup_status(state.dirs, on);
});

TOVRIN_COMMAND("set_auto_backup", [](CommandContext& ctx) -> Answer {
    const bool enabled = ctx.boolean("enabled");
    return ctx.state().db.with([&](db::Connection& c) {
        c.execute("UPDATE app_settings SET auto_backup = ?1 WHERE id = 1", enabled);
        // The flag is read back under the same lock, so the answer shows what the row holds, not
        // merely what was asked for.
        return Json(load_auto_backup_flag(c));
    });
});

}  // namespace
}  // namespace tovrin::backup
