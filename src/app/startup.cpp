#include "app/startup.hpp"

#include <cstdlib>
#include <iostream>

#include <fmt/format.h>

#include "backup/auto_backup.hpp"
#include "backup/pending_wipe.hpp"
#include "backup/restore_install.hpp"
#include "db/open_database.hpp"
#include "db/stored_image_paths.hpp"
#include "logo/derive_missing_logo.hpp"
#include "util/clock.hpp"
#include "util/file_ops.hpp"
#include "util/startup_trace.hpp"

namespace tovrin {

namespace fs = std::filesystem;

void report_startup_failure(StartupReporter* reporter, const std::string& message,
                            const std::optional<fs::path>& folder) {
    std::string detail;
    if (folder) detail = "\n\nData directory:\n" + folder->string();
    std::cerr << "Tovrin could not start: " << message << std::endl;
    // An unattended self-test run must never wait for someone to close a dialog.
    if (std::getenv("TOVRIN_SELFTEST_OUT") != nullptr) return;
    if (reporter != nullptr) reporter->show_fatal("Tovrin could not start", message + detail);
}

namespace {

// An absolute base folder from an XDG variable, else HOME plus a fallback.
fs::path xdg_base(const char* var, const char* home_relative) {
    const char* v = std::getenv(var);
    if (v != nullptr && *v != '\0' && fs::path(v).is_absolute()) return fs::path(v);
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0' && fs::path(home).is_absolute()) return fs::path(home) / home_relative;
    fail("neither {} nor HOME names an absolute folder", var);
}

}  // namespace

fs::path resolve_data_dir() { return xdg_base("XDG_CONFIG_HOME", ".config") / kAppIdentifier; }

fs::path resolve_local_data_dir() {
    fs::path local = xdg_base("XDG_DATA_HOME", ".local/share") / kAppIdentifier;
    std::error_code ec;
    if (local.lexically_normal() == resolve_data_dir().lexically_normal() ||
        fs::equivalent(local, resolve_data_dir(), ec)) {
        fail("it would be the same folder as the application data directory ({})", local.string());
    }
    return local;
}

std::shared_ptr<AppState> setup_app(StartupReporter* reporter) {
    auto fatal = [&](const std::string& message, const std::optional<fs::path>& folder) -> std::shared_ptr<AppState> {
        report_startup_failure(reporter, message, folder);
        return nullptr;
    };

    // 1-2. The application data folder.
    fs::path data_dir;
    try {
        data_dir = resolve_data_dir();
    } catch (const AppError& e) {
        return fatal(fmt::format("Could not resolve the application data directory: {}", e.what()), std::nullopt);
    }
    std::error_code ec;
    fs::create_directories(data_dir, ec);
    if (ec || !fs::is_directory(data_dir)) {
        if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
        return fatal(fmt::format("Could not create the application data directory: {}", io_error_text(ec)), data_dir);
    }
    // 3-4. The local data folder.
    fs::path local_dir;
    try {
        local_dir = resolve_local_data_dir();
    } catch (const AppError& e) {
        return fatal(fmt::format("Could not resolve the local data directory: {}", e.what()), data_dir);
    }
    fs::create_directories(local_dir, ec);
    if (ec || !fs::is_directory(local_dir)) {
        if (!ec) ec = std::make_error_code(std::errc::not_a_directory);
        return fatal(fmt::format("Could not create the local data directory: {}", io_error_text(ec)), local_dir);
    }
    // 5.
    DataDirs dirs{data_dir, local_dir};

    // 6. A pending reset. A reset that failed part-way keeps its marker and is retried at the
    // next start; the database is not opened meanwhile, so nothing entered on half-wiped data
    // could be erased by that retry.
    WipeOutcome wipe = apply_pending_wipe(dirs);
    if (wipe.kind == WipeOutcome::Kind::Wiped) {
        std::cerr << "All data was reset." << std::endl;
    } else if (wipe.kind == WipeOutcome::Kind::Failed) {
        std::cerr << "Reset failed, it will be retried on the next start: " << wipe.error << std::endl;
        return fatal(fmt::format("Reset failed, it will be retried on the next start: {}", wipe.error), data_dir);
    }

    // 7. A staged restore: installed behind a safety copy, or rolled back; never fatal.
    {
        backup::RestoreOutcome restore = backup::apply_pending_restore(dirs, now());
        if (restore.kind == backup::RestoreOutcome::Kind::Restored) {
            std::cerr << "Backup restored; the previous data is in " << restore.text << std::endl;
        } else if (restore.kind == backup::RestoreOutcome::Kind::Failed) {
            std::cerr << "Backup restore failed: " << restore.text << std::endl;
        }
    }

    startup_mark("data folders ready");
    // 8. The database.
    db::Connection conn;
    try {
        conn = db::open_database(data_dir / "tovrin.db", data_dir / "backups");
    } catch (const AppError& e) {
        return fatal(fmt::format("Could not open the database: {}", e.what()), data_dir);
    }

    startup_mark("database open");
    // 9. Stored image paths in their portable form.
    try {
        db::fix_stored_image_paths(conn, data_dir);
    } catch (const AppError& e) {
        return fatal(fmt::format("Could not update stored image paths: {}", e.what()), data_dir);
    }

    // 10. Logo images for a logo stored before they were derived; a failure is only reported.
    try {
        logo::derive_missing_logo(conn, data_dir);
    } catch (const std::exception& e) {
        std::cerr << "Could not derive the logo images: " << e.what() << std::endl;
    }

    startup_mark("image paths and logo checked");
    // 11. The automatic backup thread (not in self-test mode), with connections of its own.
    backup::start_auto_backup(dirs);

    // 12. The application state.
    return std::make_shared<AppState>(dirs, std::move(conn));
}

}  // namespace tovrin
