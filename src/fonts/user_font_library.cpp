/*
 * Keeps each imported font as a row in user_fonts and a file named after the SHA-256 of its data,
 * and holds the two in step. An import inspects the bytes, writes the file, then swaps rows inside
 * a transaction; a removal hides or deletes the row. Files are unlinked only after the commit, so
 * a transaction that fails cannot leave a row whose file is already gone. Several rows may share
 * one file, which becomes removable when the last row with its hash is deleted. Reads find the
 * format by hash and verify the bytes again.
 */
#include "fonts/user_font_library.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "fonts/font_inspector.hpp"
#include "util/app_error.hpp"
#include "util/clock.hpp"
#include "util/content_file.hpp"
#include "util/digest.hpp"
#include "util/file_ops.hpp"
#include "util/text.hpp"
#include "util/utf8_codec.hpp"

namespace tovrin {

const char* const kUserFontColumns =
    "id, face, family_name, full_name, style_name, weight, style, sha256, file_name, format, size, fs_type, "
    "has_rupee, licence_ack_at, imported_at, hidden";

// Reads by position, so the indexes 0 to 15 must follow the order of kUserFontColumns; a column
// inserted in the middle of that list shifts every later field here.
UserFont read_user_font_row(const db::Row& r) {
    UserFont f;
    f.id = r.i64(0);
    f.face = r.text(1);
    f.family_name = r.text(2);
    f.full_name = r.text(3);
    f.style_name = r.text(4);
    f.weight = r.i64(5);
    f.style = r.text(6);
    f.sha256 = r.text(7);
    f.file_name = r.text(8);
    f.format = r.text(9);
    f.size = r.i64(10);
    f.fs_type = r.i64(11);
    f.has_rupee = r.i64(12) != 0;
    f.licence_ack_at = r.text(13);
    f.imported_at = r.text(14);
    f.hidden = r.i64(15) != 0;
    return f;
}

Json user_font_json(const UserFont& f) {
    Json j = Json::object();
    j["id"] = f.id;
    j["face"] = f.face;
    j["familyName"] = f.family_name;
    j["fullName"] = f.full_name;
    j["styleName"] = f.style_name;
    j["weight"] = f.weight;
    j["style"] = f.style;
    j["sha256"] = f.sha256;
    j["fileName"] = f.file_name;
    j["format"] = f.format;
    j["size"] = f.size;
    j["fsType"] = f.fs_type;
    j["hasRupee"] = f.has_rupee;
    j["licenceAckAt"] = f.licence_ack_at;
    j["importedAt"] = f.imported_at;
    j["hidden"] = f.hidden;
    return j;
}

std::string sanitize_font_file_name(std::string_view name) {
    std::size_t cut = name.find_last_of("/\\");
    if (cut != std::string_view::npos) name.remove_prefix(cut + 1);
    std::string out;
    std::size_t kept = 0;
    // The limit counts kept code points, not bytes: dropped bytes and control characters do not
    // use it up, and no multi-byte character is cut in half.
    for (std::size_t i = 0; i < name.size() && kept < 120;) {
        char32_t cp;
        std::size_t n = utf8_decode_at(name, i, cp);
        if (n == 0) {  // not UTF-8 (the header reader refuses such text): drop the byte
            ++i;
            continue;
        }
        bool control = cp <= 0x1F || (cp >= 0x7F && cp <= 0x9F);
        if (!control) {
            out.append(name.substr(i, n));
            ++kept;
        }
        i += n;
    }
    // Also reached when the name ends in a separator: "fonts/" leaves nothing after the cut and
    // becomes "font".
    if (is_blank(out)) return "font";
    return out;
}

std::filesystem::path font_file_path(const std::filesystem::path& local_data_dir, std::string_view sha256,
                                     std::string_view format) {
    // The hash becomes a file name, so a malformed one must stop here, before it is joined to the
    // folder.
    if (!is_sha256_hex(sha256)) throw AppError("The stored font hash is malformed");
    return local_data_dir / "fonts" / (std::string(sha256) + (format == "otf" ? ".otf" : ".ttf"));
}

// Nothing, or only white space, means "not given", and the import then falls back to the font's
// own weight. One leading plus sign is accepted, so "+700" gives 700, while "-5" and "70.5" throw.
std::optional<std::uint16_t> parse_weight_header(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    std::string v = trim(*value);
    if (v.empty()) return std::nullopt;
    std::string_view digits = v;
    if (digits.front() == '+') digits.remove_prefix(1);
    // Ten digits at most keep n below 10,000,000,000, so the 64-bit sum cannot overflow before the
    // range check below. Leading zeros count as digits too.
    if (digits.empty() || digits.size() > 10) throw AppError("x-weight must be a number");
    std::uint64_t n = 0;
    for (char ch : digits) {
        if (ch < '0' || ch > '9') throw AppError("x-weight must be a number");
        n = n * 10 + static_cast<std::uint64_t>(ch - '0');
    }
    if (n > 65535) throw AppError("x-weight must be a number");
    return static_cast<std::uint16_t>(n);
}

std::optional<std::string> parse_style_header(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    std::string v = trim(*value);
    if (v.empty()) return std::nullopt;
    if (v != "normal" && v != "italic") throw AppError("x-style must be normal or italic");
    return v;
}

bool parse_licence_header(const std::optional<std::string>& value) { return value && trim(*value) == "true"; }

// Does not filter on hidden, so a retired font is still found by its id.
std::optional<UserFont> load_font_row(db::Connection& c, std::int64_t id) {
    return c.query_opt(fmt::format("SELECT {} FROM user_fonts WHERE id = ?1", kUserFontColumns), read_user_font_row,
                       id);
}

namespace {

// Makes sure the stored file holds exactly the font data: kept when it does, else written
// again atomically (a missing or damaged file is re-created).
void store_font_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& data,
                     const std::string& sha256) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) fail("Could not create the fonts folder: {}", io_error_text(ec));
    // The file is compared by size and hash first, so importing the same data again does not
    // rewrite an intact file.
    if (!content_file_matches(path, data.size(), sha256)) write_file_atomically(path, data);
}

UserFont load_or_not_found(db::Connection& c, std::int64_t id) {
    auto row = load_font_row(c, id);
    if (!row) throw AppError("Font not found");
    return *row;
}

bool known_face(std::string_view face) {
    return std::find(kUserFontFaces.begin(), kUserFontFaces.end(), face) != kUserFontFaces.end();
}

}  // namespace

// Face and licence are checked before the font is parsed or anything is stored. Face, weight and
// style together form a slot: a new font retires the visible rows in its slot, while an identical
// visible font is answered with its existing row.
UserFont import_user_font(db::Connection& c, const std::filesystem::path& local_data_dir, const FontImport& in) {
    if (!known_face(in.face)) {
        fail("Fonts can be imported for {} only", fmt::join(kUserFontFaces, ", "));
    }
    if (!in.licence_confirmed) throw AppError("Confirm that you hold a licence for this font before importing it");

    fonts::InspectedFont font = fonts::inspect_font_bytes(in.bytes);
    const fonts::FontInfo& info = font.info;
    // A weight from the request wins over the one in the font, and either is brought into
    // 100..900: 0 becomes 100 and 1000 becomes 900. The slot queries below use this clamped value,
    // which is also the one stored.
    std::int64_t weight = std::clamp<std::int64_t>(in.weight ? *in.weight : info.weight, 100, 900);
    std::string style = in.style ? *in.style : (info.italic ? "italic" : "normal");
    std::filesystem::path path = font_file_path(local_data_dir, info.sha256, info.format);

    // Hidden rows do not match, so importing a font again after it was hidden creates a new
    // visible row and leaves the hidden one alone.
    auto same = c.query_opt(
        "SELECT id FROM user_fonts WHERE face = ?1 AND weight = ?2 AND style = ?3 AND sha256 = ?4 AND hidden = 0",
        [](const db::Row& r) { return r.i64(0); }, in.face, weight, style, info.sha256);
    if (same) {
        // The row stays as it is, but its file must be whole: re-create it when it went missing
        // or was changed on disk.
        UserFont existing = load_or_not_found(c, *same);
        store_font_file(path, font.data, info.sha256);
        return existing;
    }

    // Written before the row is inserted, so a failed write ends the import with the table
    // unchanged; the reverse order could commit a row that has no file.
    store_font_file(path, font.data, info.sha256);
    std::string now = stored_time_now();

    // Paths are only collected during the transaction. Deleting at once would lose the old file
    // even if a later statement failed and the old row stayed.
    std::vector<std::filesystem::path> to_delete;
    std::int64_t new_id = 0;
    {
        db::Transaction tx(c);
        // An identical visible font has already returned above, so the occupants found here hold
        // other data, and the paths collected from them do not name the file just stored.
        auto occupants = c.query_all(
            "SELECT id FROM user_fonts WHERE face = ?1 AND weight = ?2 AND style = ?3 AND hidden = 0",
            [](const db::Row& r) { return r.i64(0); }, in.face, weight, style);
        for (std::int64_t id : occupants) {
            if (auto p = remove_font_row(c, id, local_data_dir)) to_delete.push_back(*p);
        }
        // Parameter 13 is bound once and used twice: the licence confirmation and the import get
        // the same timestamp.
        c.execute(
            "INSERT INTO user_fonts (face, family_name, full_name, style_name, weight, style, sha256, file_name, "
            "format, size, fs_type, has_rupee, licence_ack_at, imported_at, hidden) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?13, 0)",
            in.face, info.family, info.full_name, info.subfamily, weight, style, info.sha256,
            sanitize_font_file_name(in.file_name), info.format, static_cast<std::int64_t>(info.size),
            static_cast<std::int64_t>(info.fs_type), info.has_rupee, now);
        new_id = c.last_insert_rowid();
        tx.commit();
    }
    for (const auto& p : to_delete) try_remove_path_if_exists(p);
    return load_or_not_found(c, new_id);
}

// Must run before the file is touched, and its caller must delete the returned path only after
// committing. An empty result has two meanings: the row was hidden, or it was deleted while
// another row still needs the file.
std::optional<std::filesystem::path> remove_font_row(db::Connection& c, std::int64_t id,
                                                     const std::filesystem::path& local_data_dir) {
    UserFont f = load_or_not_found(c, id);
    // Use is detected by searching the stored preferences text for the hash, so a match anywhere
    // in it counts. instr gives a position starting at 1, or 0 when the hash is absent.
    bool used = c.query_row(
        "SELECT EXISTS(SELECT 1 FROM invoices WHERE render_prefs IS NOT NULL AND instr(render_prefs, ?1) > 0)",
        [](const db::Row& r) { return r.i64(0) != 0; }, f.sha256);
    if (used) {
        // Both row and file stay, because read_user_font_bytes finds the font through its row,
        // hidden or not.
        c.execute("UPDATE user_fonts SET hidden = 1 WHERE id = ?1", id);
        return std::nullopt;
    }
    c.execute("DELETE FROM user_fonts WHERE id = ?1", id);
    // Counted after the delete, so the row itself is not included, but hidden rows are. If one
    // file was imported at weights 400 and 700, removing the first finds one other row and the
    // file stays.
    std::int64_t others = c.query_row("SELECT COUNT(*) FROM user_fonts WHERE sha256 = ?1",
                                      [](const db::Row& r) { return r.i64(0); }, f.sha256);
    if (others > 0) return std::nullopt;
    return font_file_path(local_data_dir, f.sha256, f.format);
}

FontRemoval remove_user_font(db::Connection& c, const std::filesystem::path& local_data_dir, std::int64_t id) {
    std::optional<std::filesystem::path> file;
    bool still_there = false;
    {
        db::Transaction tx(c);
        file = remove_font_row(c, id, local_data_dir);
        // The returned path cannot tell hiding from deleting, since a shared file also gives none,
        // so the row itself is looked up before the commit.
        still_there = c.query_row("SELECT EXISTS(SELECT 1 FROM user_fonts WHERE id = ?1)",
                                  [](const db::Row& r) { return r.i64(0) != 0; }, id);
        tx.commit();
    }
    if (file) try_remove_path_if_exists(*file);
    return FontRemoval{!still_there, still_there};
}

Json font_removal_json(const FontRemoval& r) {
    Json j = Json::object();
    j["deleted"] = r.deleted;
    j["hidden"] = r.hidden;
    return j;
}

std::vector<UserFont> list_user_fonts(db::Connection& c, bool include_hidden) {
    // The filter text ends in a space because ORDER BY follows it directly. The id as last key
    // gives rows of equal face, weight and style a fixed order.
    return c.query_all(fmt::format("SELECT {} FROM user_fonts {}ORDER BY face, weight, style, id", kUserFontColumns,
                                   include_hidden ? "" : "WHERE hidden = 0 "),
                       read_user_font_row);
}

std::vector<std::uint8_t> read_user_font_bytes(db::Connection& c, const std::filesystem::path& local_data_dir,
                                               const std::string& sha256) {
    // Several rows can share a hash, and they name the same file, so one of them is enough. Hidden
    // rows count, which keeps fonts named by invoices readable.
    auto format = c.query_opt("SELECT format FROM user_fonts WHERE sha256 = ?1 LIMIT 1",
                              [](const db::Row& r) { return r.text(0); }, sha256);
    if (!format) throw AppError("This font is not in the font library");
    std::filesystem::path path = font_file_path(local_data_dir, sha256, *format);
    std::vector<std::uint8_t> bytes;
    if (auto ec = read_whole_file(path, bytes)) {
        if (ec == std::errc::no_such_file_or_directory) throw AppError("The font file is missing");
        fail("Could not read the font file: {}", io_error_text(ec));
    }
    // Hashed on each read, so a file changed on disk after its import is refused rather than
    // returned.
    if (sha256_hex(bytes) != sha256) throw AppError("The font file is corrupted (its checksum no longer matches)");
    return bytes;
}

}  // namespace tovrin
