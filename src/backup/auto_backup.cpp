/*
 * Runs a background thread that wakes hourly and makes sure the current local day has a backup
 * file. The file's name carries the date, so its presence is the only record that the day is done,
 * and the same name gives the order for pruning. Each round reads the switch from the database
 * again, so a change takes effect without a restart. Failures are printed and the next round tries
 * again.
 */
#include "backup/auto_backup.hpp"

#include <pthread.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <algorithm>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "backup/backup_writer.hpp"
#include "backup/manifest.hpp"
#include "util/app_error.hpp"
#include "util/file_ops.hpp"

namespace tovrin::backup {

namespace {

bool is_auto_backup_name(std::string_view n) {
    // The prefix has 12 characters, the date 8 and ".zip" 4, which makes 24. The digits are not
    // checked as a calendar date.
    if (n.size() != 24 || !n.starts_with("tovrin-auto-") || !n.ends_with(".zip")) return false;
    for (std::size_t i = 12; i < 20; ++i) {
        if (n[i] < '0' || n[i] > '9') return false;
    }
    return true;
}

void say(const std::string& line) { std::cerr << line << std::endl; }

// The switch as the thread reads it: anything but a clear 0 counts as on.
bool switch_is_on(const fs::path& db_file) {
    try {
        // Opened read-only, so looking at the switch does not create a missing database.
        db::Connection c = db::Connection::open(db_file, SQLITE_OPEN_READONLY, 5000);
        return load_auto_backup_flag(c);
    } catch (const AppError&) {
        return true;
    }
}

void remove_leftovers(const fs::path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) return;
        std::string n = path_text(it->path().filename());
        // Chosen by suffix alone, so finished archives ending in ".zip" are left alone.
        if (n.ends_with(".part") || n.ends_with(".db.tmp")) remove_unless_in_use(it->path());
    }
}

[[noreturn]] void run_auto_backup(DataDirs dirs) {
    std::this_thread::sleep_for(std::chrono::seconds(8));
    for (;;) {
        try {
            run_auto_backup_once(dirs, now());
        } catch (...) {
            say("Automatic backup panicked");
        }
        std::this_thread::sleep_for(std::chrono::seconds(3600));
    }
}

}  // namespace

fs::path auto_backup_dir(const fs::path& data_dir) { return data_dir / "backups" / "auto"; }

std::vector<std::pair<std::string, fs::path>> list_auto_backups(const fs::path& folder) {
    std::vector<std::pair<std::string, fs::path>> out;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return out;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        std::string n = path_text(it->path().filename());
        if (is_auto_backup_name(n)) out.emplace_back(n.substr(12, 8), it->path());
    }
    // The pairs compare by date first, and eight digits of fixed width sort as text in time order.
    std::sort(out.begin(), out.end());
    return out;
}

void prune_auto_backups(const fs::path& folder) {
    auto list = list_auto_backups(folder);
    // Also keeps the unsigned subtraction below from wrapping. With 16 files the loop removes
    // entries 0 and 1, the two oldest.
    if (list.size() <= kAutoBackupsKept) return;
    for (std::size_t i = 0; i < list.size() - kAutoBackupsKept; ++i) {
        std::error_code ec;
        fs::remove(list[i].second, ec);
    }
}

bool load_auto_backup_flag(db::Connection& c) {
    return c.query_row("SELECT auto_backup FROM app_settings WHERE id = 1", [](const db::Row& r) { return r.i64(0); }) != 0;
}

void run_auto_backup_once(const DataDirs& dirs, SystemTime t) {
    if (!switch_is_on(dirs.data_dir / "tovrin.db")) return;
    const fs::path folder = auto_backup_dir(dirs.data_dir);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) {
        say(fmt::format("Automatic backup failed: Could not create {}: {}", folder.string(), io_error_text(ec)));
        return;
    }
    remove_leftovers(folder);
    const fs::path target = folder / ("tovrin-auto-" + local_strftime(t, "%Y%m%d") + ".zip");
    struct stat st {};
    // The day's file is already there. Pruning still runs, so surplus files go even when nothing
    // is written.
    if (::stat(target.c_str(), &st) == 0) {
        prune_auto_backups(folder);
        return;
    }
    try {
        write_backup_archive(dirs, target, t);
    } catch (const AppError& e) {
        say(fmt::format("Automatic backup failed: {}", e.what()));
        // Returns before pruning, so a failed backup does not cost an older one.
        return;
    }
    prune_auto_backups(folder);
    say(fmt::format("Automatic backup written to {}", target.string()));
}

void start_auto_backup(DataDirs dirs) {
    // A backup of the last run that was cut off (the process killed) left its files here.
    remove_stale_backup_files(auto_backup_dir(dirs.data_dir));
    // Only the variable's presence counts, even with an empty value. The clean-up above has
    // already run by then.
    if (std::getenv("TOVRIN_SELFTEST_OUT") != nullptr) return;
    try {
        // The thread takes its own copy of the folders, because it is detached and outlives this
        // call.
        std::thread t([d = std::move(dirs)]() mutable {
            pthread_setname_np(pthread_self(), "auto-backup");
            run_auto_backup(std::move(d));
        });
        t.detach();
    } catch (const std::system_error& e) {
        say(fmt::format("Could not start the automatic backup thread: {}", e.what()));
    }
}

}  // namespace tovrin::backup
