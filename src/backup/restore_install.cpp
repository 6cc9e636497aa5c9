/*
 * Swaps staged restore data for the live data, driven by a journal on disk. Without a journal, the
 * marker, manifest, staged files and database are checked, and a failure there leaves the live
 * data where it is; then a plan of moves is written and run, with the journal updated before each
 * step. With a readable journal, the earlier attempt is completed if everything was installed,
 * otherwise undone from the recorded step downwards. Both ends of a swap clear marker and staging,
 * write the last-restore record and delete the journal last, since its presence is what sends the
 * next start into recovery.
 */
#include "backup/restore_install.hpp"

#include <cstdint>
#include <vector>

#include <fmt/format.h>

#include "backup/install_move.hpp"
#include "backup/manifest.hpp"
#include "backup/restore_staging.hpp"
#include "util/app_error.hpp"
#include "util/file_ops.hpp"
#include "util/text.hpp"

namespace tovrin::backup {

namespace {

// The items of the swap, in their fixed order. The "-journal" file goes aside with the
// database: left beside a restored database, SQLite would replay it into that database.
enum class Item { Database, Wal, Shm, Journal, Assets, Archive, Fonts };
// The asides are planned in this order, and item_by_name searches this list, so an item missing
// here can neither be set aside nor read back from a journal.
constexpr Item kItems[] = {Item::Database, Item::Wal,     Item::Shm,  Item::Journal,
                           Item::Assets,   Item::Archive, Item::Fonts};

// One text serves as live name, staged name, name in the safety folder and journal entry; changing
// it makes a journal already on disk unreadable to parse_journal.
const char* item_name(Item i) {
    switch (i) {
        case Item::Database: return "tovrin.db";
        case Item::Wal: return "tovrin.db-wal";
        case Item::Shm: return "tovrin.db-shm";
        case Item::Journal: return "tovrin.db-journal";
        case Item::Assets: return "assets";
        case Item::Archive: return "archive";
        case Item::Fonts: return "fonts";
    }
    return "";
}

std::optional<Item> item_by_name(std::string_view n) {
    for (Item i : kItems) {
        if (n == item_name(i)) return i;
    }
    return std::nullopt;
}

// Archive and fonts live under local_data_dir, the rest under data_dir. staging_folder_for splits
// by the same two names, so an install stays within one root, while setting archive or fonts aside
// goes from local_data_dir to the safety folder in data_dir.
fs::path live_path(const DataDirs& dirs, Item i) {
    bool local = i == Item::Archive || i == Item::Fonts;
    return (local ? dirs.local_data_dir : dirs.data_dir) / item_name(i);
}

fs::path staged_path(const DataDirs& dirs, Item i) { return staging_folder_for(dirs, item_name(i)) / item_name(i); }

// Does not follow links, so a dangling link counts as present. A status error reads as absent.
bool exists_at_link_level(const fs::path& p) {
    std::error_code ec;
    auto st = fs::symlink_status(p, ec);
    return !ec && st.type() != fs::file_type::not_found;
}

enum class OpKind { Aside, Install, Create };

const char* op_name(OpKind k) {
    switch (k) {
        case OpKind::Aside: return "aside";
        case OpKind::Install: return "install";
        case OpKind::Create: return "create";
    }
    return "";
}

struct Op {
    OpKind kind;
    Item item;
};

// What the journal holds: enough to finish or undo the swap without anything in memory.
struct Journal {
    std::string backup_name;
    std::string at;
    std::string safety_name;  // the safety folder's name inside "backups"
    std::string state;        // "swapping", "rolling_back", "rolled_back", "installed"
    // While swapping or rolling back, the index in `ops` of the step under way; ops.size() once
    // installed and 0 once rolled back.
    std::int64_t step = 0;
    // Asides that could not be undone; kept on disk so that a resumed rollback still reports them.
    std::int64_t failures = 0;
    std::string message;
    std::vector<Op> ops;
};

fs::path journal_path(const DataDirs& dirs) { return dirs.data_dir / kRestoreJournalFile; }
fs::path safety_path(const DataDirs& dirs, const Journal& j) { return dirs.data_dir / "backups" / j.safety_name; }

void write_journal(const DataDirs& dirs, const Journal& j) {
    Json ops = Json::array();
    for (const Op& op : j.ops) {
        Json o = Json::object();
        o["op"] = op_name(op.kind);
        o["item"] = item_name(op.item);
        ops.push_back(std::move(o));
    }
    Json o = Json::object();
    o["backupName"] = j.backup_name;
    o["at"] = j.at;
    o["safetyDir"] = j.safety_name;
    o["state"] = j.state;
    o["step"] = j.step;
    o["failures"] = j.failures;
    o["message"] = j.message;
    o["ops"] = std::move(ops);
    write_file_atomically(journal_path(dirs), o.dump(2, ' ', false, Json::error_handler_t::replace));
}

Journal parse_journal(std::string_view text) {
    Json doc = parse_json_strict(text);
    RecordReader r(doc, "RestoreJournal");
    Journal j;
    j.backup_name = r.text("backupName");
    j.at = r.text("at");
    j.safety_name = r.text("safetyDir");
    j.state = r.text("state");
    j.step = r.i64("step");
    j.failures = r.i64("failures");
    j.message = r.text("message");
    // The name is joined to "backups" in safety_path, so a separator or a dot name would lead the
    // moves out of that folder, and an empty one would mean "backups" itself.
    if (j.safety_name.empty() || j.safety_name.find('/') != std::string::npos || j.safety_name == "." ||
        j.safety_name == "..") {
        throw AppError("invalid safety folder name");
    }
    for (const Json& o : r.value("ops")) {
        RecordReader orr(o, "Op");
        std::string kind = orr.text("op");
        auto item = item_by_name(orr.text("item"));
        if (!item) throw AppError("unknown item");
        if (kind == "aside") j.ops.push_back({OpKind::Aside, *item});
        else if (kind == "install") j.ops.push_back({OpKind::Install, *item});
        else if (kind == "create") j.ops.push_back({OpKind::Create, *item});
        else throw AppError("unknown step");
    }
    // The size itself is valid: with 7 steps, 0 to 7 are accepted, 7 being what the "installed"
    // state records.
    if (j.step < 0 || j.step > static_cast<std::int64_t>(j.ops.size())) throw AppError("step out of range");
    return j;
}

// The source and destination of a move.
std::pair<fs::path, fs::path> move_ends(const DataDirs& dirs, const Journal& j, const Op& op) {
    if (op.kind == OpKind::Aside) return {live_path(dirs, op.item), safety_path(dirs, j) / item_name(op.item)};
    return {staged_path(dirs, op.item), live_path(dirs, op.item)};
}

// Performs one step of the swap; answers the failure text, or "".
std::string do_op(const DataDirs& dirs, const Journal& j, const Op& op) {
    const fs::path live = live_path(dirs, op.item);
    if (op.kind == OpKind::Create) {
        if (auto fe = file_fault("create", live)) return fmt::format("Could not create {}: {}", live.string(), io_error_text(fe));
        std::error_code ec;
        fs::create_directories(live, ec);
        if (ec) return fmt::format("Could not create {}: {}", live.string(), io_error_text(ec));
        return "";
    }
    auto [from, to] = move_ends(dirs, j, op);
    if (auto ec = install_move(from, to)) {
        const char* what = op.kind == OpKind::Aside ? "Could not move aside" : "Could not install";
        return fmt::format("{} {}: {}", what, live.string(), io_error_text(ec));
    }
    return "";
}

// Undoes one step, whether it was finished, half done or never started. Safe to repeat.
// Answers false when an item could not be put back.
bool undo_op(const DataDirs& dirs, const Journal& j, const Op& op) {
    if (op.kind == OpKind::Create) {
        const fs::path live = live_path(dirs, op.item);
        std::error_code ec;
        // Only an empty real directory is removed: a link is not followed, and a folder that has
        // gained content stays.
        if (fs::is_directory(fs::symlink_status(live, ec)) && fs::is_empty(live, ec) && !ec) fs::remove(live, ec);
        return true;
    }
    auto [from, to] = move_ends(dirs, j, op);
    // What lies on disk decides, not the journal. For an aside that never began, the live item
    // exists and the safety copy does not, so nothing is moved; with neither present nothing is
    // moved either.
    bool ok = true;
    if (exists_at_link_level(from)) {
        // The step never completed, or its undo did: what lies at the destination is a copy.
        if (exists_at_link_level(to)) ok = try_remove_path_if_exists(to).empty();
    } else if (exists_at_link_level(to)) {
        ok = !install_move(to, from);
    }
    remove_install_leftovers(from, to);
    remove_install_leftovers(to, from);
    return ok || op.kind != OpKind::Aside;
}

LastRestore record(const Journal& j, bool ok, std::string message, std::optional<std::string> safety) {
    LastRestore r;
    r.ok = ok;
    r.at = j.at;
    r.backup_name = j.backup_name;
    r.message = std::move(message);
    r.safety_dir = std::move(safety);
    return r;
}

// Ends a failed attempt: marker and staging go, the outcome is recorded.
RestoreOutcome finish_failed(const DataDirs& dirs, const LastRestore& r) {
    (void)try_remove_path_if_exists(dirs.data_dir / kPendingRestoreMarker);
    // Without marker and staging the next start does not try the same restore again; it has to be
    // staged anew.
    remove_restore_staging(dirs);
    write_last_restore(dirs.data_dir, r);
    return {RestoreOutcome::Kind::Failed, r.message};
}

void try_write_journal(const DataDirs& dirs, const Journal& j) {
    try {
        write_journal(dirs, j);
    } catch (const AppError&) {
        // Going on is still the best course; the undo steps are safe to repeat.
    }
}

// Undoes steps `from_step` down to 0, then ends the attempt with the journal's message.
RestoreOutcome roll_back(const DataDirs& dirs, Journal& j, std::int64_t from_step) {
    // The caller must have set j.message, as it becomes the text of the outcome. The state changes
    // first, so that a start after a crash in the loop keeps that message instead of putting the
    // interruption text in its place.
    j.state = "rolling_back";
    // Going down undoes the installs, which the plan puts last, before the old items return to the
    // same live paths. From step 4 the order is 4, 3, 2, 1, 0; with -1 the loop is skipped.
    for (std::int64_t i = from_step; i >= 0; --i) {
        if (i >= static_cast<std::int64_t>(j.ops.size())) continue;
        // Announced before the undo, so that a crash repeats this undo rather than skipping it.
        j.step = i;
        try_write_journal(dirs, j);
        if (!undo_op(dirs, j, j.ops[static_cast<std::size_t>(i)])) ++j.failures;
    }
    j.state = "rolled_back";
    j.step = 0;
    try_write_journal(dirs, j);
    const std::string safety = path_text(safety_path(dirs, j));
    std::string message = j.message;
    if (j.failures > 0) message += fmt::format(". Some files could not be put back; your previous data is in {}", safety);
    // The journal is deleted only after the outcome is recorded; a crash in between leads back
    // here through "rolled_back", with no step undone again.
    RestoreOutcome out = finish_failed(dirs, record(j, false, message, safety));
    (void)try_remove_path_if_exists(journal_path(dirs));
    return out;
}

// The work here can be repeated: as long as the journal says "installed", a start after a crash
// comes back through resume and ends with the same record. The journal is therefore deleted last.
RestoreOutcome complete(const DataDirs& dirs, const Journal& j) {
    (void)try_remove_path_if_exists(dirs.data_dir / kPendingRestoreMarker);
    remove_restore_staging(dirs);
    for (Item i : kItems) remove_install_leftovers(live_path(dirs, i), live_path(dirs, i));
    const std::string safety = path_text(safety_path(dirs, j));
    write_last_restore(dirs.data_dir, record(j, true, "Restored", safety));
    (void)try_remove_path_if_exists(journal_path(dirs));
    return {RestoreOutcome::Kind::Restored, safety};
}

// A journal found at the start: an earlier attempt did not finish.
RestoreOutcome resume(const DataDirs& dirs) {
    Journal j;
    try {
        auto bytes = read_file_bytes(journal_path(dirs));
        j = parse_journal(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const AppError& e) {
        (void)try_remove_path_if_exists(journal_path(dirs));
        return {RestoreOutcome::Kind::Failed,
                fmt::format("The journal of an interrupted restore is damaged ({}); check your data", e.what())};
    }
    // The state chooses the path: "installed" needs only the tidying, "rolled_back" only the
    // ending, and anything else an undo from the recorded step. After a crash at step 3, that step
    // is undone first, then 2, 1 and 0, whether or not step 3 had begun.
    if (j.state == "installed") return complete(dirs, j);
    if (j.state == "rolled_back") return roll_back(dirs, j, -1);
    // A "rolling_back" journal already carries its message, so only a swap cut short gets this
    // text.
    if (j.state == "swapping") {
        j.message = fmt::format("The restore was interrupted and was rolled back; the safety folder is {}",
                                path_text(safety_path(dirs, j)));
    }
    return roll_back(dirs, j, j.step);
}

std::string read_text(const fs::path& p) {
    auto bytes = read_file_bytes(p);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace

Json last_restore_to_json(const LastRestore& r) {
    Json o = Json::object();
    o["ok"] = r.ok;
    o["at"] = r.at;
    o["backupName"] = r.backup_name;
    o["message"] = r.message;
    o["safetyDir"] = r.safety_dir ? Json(*r.safety_dir) : Json(nullptr);
    return o;
}

LastRestore parse_last_restore(std::string_view text) {
    Json doc = parse_json_strict(text);
    RecordReader r(doc, "LastRestore");
    LastRestore out;
    out.ok = r.boolean("ok");
    out.at = r.text("at");
    out.backup_name = r.text("backupName");
    out.message = r.text("message");
    out.safety_dir = r.opt_text("safetyDir");
    return out;
}

void write_last_restore(const fs::path& data_dir, const LastRestore& r) {
    try {
        write_file_atomically(data_dir / kLastRestoreFile,
                              last_restore_to_json(r).dump(2, ' ', false, Json::error_handler_t::replace));
    } catch (const AppError&) {
    }
}

fs::path restore_safety_dir(const fs::path& data_dir, SystemTime start) {
    const std::string base = "pre-restore-" + local_strftime(start, "%Y%m%d-%H%M%S");
    fs::path p = data_dir / "backups" / base;
    for (int n = 2; exists_at_link_level(p); ++n) p = data_dir / "backups" / fmt::format("{}-{}", base, n);
    return p;
}

RestoreOutcome apply_pending_restore(const DataDirs& dirs, SystemTime start) {
    // Tested before the marker, because after a crash in the swap the marker is still there, and
    // starting over would set half-installed data aside as if it were the old data.
    if (exists_at_link_level(journal_path(dirs))) return resume(dirs);

    // 1-2. The marker.
    std::string marker_text;
    try {
        marker_text = read_text(dirs.data_dir / kPendingRestoreMarker);
    } catch (const AppError&) {
        return {};
    }
    Journal j;
    // Set at once, since the records below take their time from here; backup_name is still empty
    // if the marker cannot be parsed.
    j.at = local_rfc3339(start);
    PendingRestore pending;
    try {
        pending = parse_pending_restore(marker_text);
    } catch (const AppError&) {
        return finish_failed(dirs, record(j, false, "The pending restore marker is damaged; the restore was skipped.",
                                          std::nullopt));
    }
    j.backup_name = pending.backup_name;

    // 3-4. The staged manifest.
    const fs::path staged_root = dirs.data_dir / kStagingFolder;
    Manifest m;
    try {
        // stage_manifest_files writes this file last, so its absence means that the staging did
        // not end.
        m = parse_manifest(read_text(staged_root / "manifest.json"));
    } catch (const AppError& e) {
        return finish_failed(
            dirs, record(j, false, fmt::format("The staged restore is incomplete ({}); the restore was skipped.", e.what()),
                         std::nullopt));
    }
    try {
        // Comes before the loop below, which turns the manifest's paths into file paths without
        // testing them.
        validate_manifest(m);
    } catch (const AppError& e) {
        return finish_failed(dirs, record(j, false, fmt::format("The staged restore is invalid: {}", e.what()), std::nullopt));
    }

    // 5. Every staged file present with its size (the content was hashed while staging).
    for (const ManifestFile& f : m.files) {
        std::error_code ec;
        const fs::path p = staged_path_for(dirs, f.path);
        auto st = fs::status(p, ec);
        bool fine = !ec && fs::is_regular_file(st);
        if (fine) {
            auto size = fs::file_size(p, ec);
            fine = !ec && size == f.size;
        }
        if (!fine) {
            return finish_failed(
                dirs, record(j, false,
                             fmt::format("The staged file {} is missing or changed; the restore was skipped.",
                                         tovrin::quoted(f.path)),
                             std::nullopt));
        }
    }

    // 6. The staged database once more.
    try {
        check_backup_database(staged_root / "tovrin.db", m.schema_version);
    } catch (const AppError& e) {
        return finish_failed(dirs, record(j, false, e.what(), std::nullopt));
    }

    // 7. The safety folder, and the plan.
    const fs::path safety = restore_safety_dir(dirs.data_dir, start);
    j.safety_name = safety.filename().string();
    // With a live database, its WAL file and assets present, the plan becomes three asides (0 to
    // 2), the database install (3) and one step each for assets, archive and fonts (4 to 6).
    for (Item i : kItems) {
        if (exists_at_link_level(live_path(dirs, i))) j.ops.push_back({OpKind::Aside, i});
    }
    j.ops.push_back({OpKind::Install, Item::Database});
    for (Item i : {Item::Assets, Item::Archive, Item::Fonts}) {
        std::error_code ec;
        bool staged = fs::status(staged_path(dirs, i), ec).type() != fs::file_type::not_found && !ec;
        // A backup without this folder still replaces it: the old one goes aside and an empty one
        // is created.
        j.ops.push_back({staged ? OpKind::Install : OpKind::Create, i});
    }
    j.state = "swapping";
    j.step = 0;
    // The plan must be on disk before the first move. If it cannot be written, nothing has been
    // moved yet, so no rollback is needed.
    try {
        write_journal(dirs, j);
    } catch (const AppError& e) {
        (void)try_remove_path_if_exists(journal_path(dirs));
        return finish_failed(dirs, record(j, false, e.what(), path_text(safety)));
    }

    // 8. The swap; each step is announced in the journal before it starts.
    for (std::size_t k = 0; k < j.ops.size(); ++k) {
        j.step = static_cast<std::int64_t>(k);
        std::string error;
        try {
            // Step 0 was announced by the write above. A failed announcement stops the swap before
            // the step starts, and undo_op copes with a step that never started.
            if (k > 0) write_journal(dirs, j);
            error = do_op(dirs, j, j.ops[k]);
        } catch (const AppError& e) {
            error = e.what();
        }
        if (!error.empty()) {
            j.message = fmt::format("The restore failed and was rolled back: {}", error);
            return roll_back(dirs, j, j.step);
        }
    }
    // This write is the turning point: before it a restart rolls back, after it a restart
    // completes. If it fails, the undo begins at the last step, 6 for a plan of 7.
    j.state = "installed";
    j.step = static_cast<std::int64_t>(j.ops.size());
    try {
        write_journal(dirs, j);
    } catch (const AppError& e) {
        j.message = fmt::format("The restore failed and was rolled back: {}", e.what());
        return roll_back(dirs, j, static_cast<std::int64_t>(j.ops.size()) - 1);
    }
    return complete(dirs, j);
}

}  // namespace tovrin::backup
