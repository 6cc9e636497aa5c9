/*
 * Turns stored image paths that lie under the data directory's assets folder into relative ones
 * starting with "assets". The plain path columns are handled first, then the paths inside the JSON
 * vendor snapshots of invoices, all in one transaction. Rows are read completely before any
 * update, and only values that change are written, so a second run finds nothing to do.
 */
#include "db/stored_image_paths.hpp"

#include "util/strict_json.hpp"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace tovrin::db {

namespace fs = std::filesystem;

namespace {

// Path components with empty and "." parts dropped (as a trailing "/" or "/./" would give).
std::vector<std::string> components(const fs::path& p) {
    std::vector<std::string> out;
    for (const auto& part : p) {
        std::string s = part.string();
        if (s.empty() || s == ".") continue;
        out.push_back(std::move(s));
    }
    return out;
}

}  // namespace

std::string normalize_stored_image_path(std::string_view stored, const fs::path& data_dir) {
    std::vector<std::string> root = components(data_dir / "assets");
    std::vector<std::string> path = components(fs::path(std::string(stored)));
    // Whole components are compared. With data directory "/d", "/d/assets/logo.png" becomes
    // "assets/logo.png", while "/d/assets2/logo.png" and the already relative "assets/logo.png"
    // come back unchanged.
    if (path.size() < root.size()) return std::string(stored);
    for (std::size_t i = 0; i < root.size(); ++i) {
        if (path[i] != root[i]) return std::string(stored);
    }
    std::string out = "assets";
    for (std::size_t i = root.size(); i < path.size(); ++i) {
        out += '/';
        out += path[i];
    }
    return out;
}

std::vector<std::pair<std::int64_t, std::string>> load_image_path_rows(Statement& query) {
    std::vector<std::pair<std::int64_t, std::string>> rows;
    // Expects an INTEGER id and a TEXT value; another type throws. Draining the query first keeps
    // later updates from disturbing a running SELECT on the same table.
    while (query.step()) {
        Row r = query.row();
        rows.emplace_back(r.i64(0), r.text(1));
    }
    return rows;
}

void fix_stored_image_paths(Connection& c, const fs::path& data_dir) {
    // SQLite does not nest BEGIN, so the caller must not have a transaction open. An exception
    // before the commit rolls back every update.
    Transaction tx(c);
    struct Column {
        const char* table;
        const char* column;
    };
    static const Column kColumns[] = {
        {"app_settings", "logo_path"},
        {"app_settings", "signature_path"},
        {"invoices", "signature_path"},
    };
    for (const auto& col : kColumns) {
        // Table and column names come from the fixed list above, never from data.
        Statement q = c.prepare(fmt::format("SELECT id, {1} FROM {0} WHERE {1} IS NOT NULL", col.table, col.column));
        auto rows = load_image_path_rows(q);
        for (const auto& [id, text] : rows) {
            std::string fixed = normalize_stored_image_path(text, data_dir);
            if (fixed != text) {
                c.execute(fmt::format("UPDATE {0} SET {1} = ?1 WHERE id = ?2", col.table, col.column), fixed, id);
            }
        }
    }
    Statement q = c.prepare("SELECT id, vendor_snapshot FROM invoices WHERE vendor_snapshot IS NOT NULL");
    auto snapshots = load_image_path_rows(q);
    for (const auto& [id, text] : snapshots) {
        std::optional<Json> parsed = parse_json_loose(text);
        // A snapshot that does not parse to an object is left as stored and does not stop the run.
        if (!parsed || !parsed->is_object()) continue;
        SortedJson snap = *parsed;
        bool changed = false;
        for (const char* key : {"logoPath", "signaturePath"}) {
            auto it = snap.find(key);
            // A missing key or a non-string value, such as null, is skipped.
            if (it == snap.end() || !it->is_string()) continue;
            std::string before = it->get<std::string>();
            std::string after = normalize_stored_image_path(before, data_dir);
            if (after != before) {
                *it = after;
                changed = true;
            }
        }
        // dump rewrites the whole JSON text, so snapshots without a changed path keep their exact
        // stored form.
        if (changed) c.execute("UPDATE invoices SET vendor_snapshot = ?1 WHERE id = ?2", snap.dump(), id);
    }
    tx.commit();
}

}  // namespace tovrin::db
