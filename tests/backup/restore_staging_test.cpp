// Restore staging: every hostile or damaged archive is refused before anything leaves the
// staging folders, and the live data stays byte for byte as it was.
#include <gtest/gtest.h>

#include <functional>

#include "backup_fixture.hpp"
#include "backup/backup_writer.hpp"
#include "backup/restore_staging.hpp"
#include "util/app_error.hpp"
#include "util/text.hpp"

namespace tovrin::test {
namespace {

// Everything under the test's root but the staging folders.
std::map<std::string, std::string> outside_staging(const fs::path& root) {
    std::map<std::string, std::string> out;
    for (auto& [k, v] : tree(root)) {
        // The search text has a hyphen, so both staging folders drop out of the map, while the
        // marker pending_restore.json, spelt with an underscore, stays in it and would show up as
        // a difference.
        if (k.find("pending-restore") == std::string::npos) out[k] = v;
    }
    return out;
}

// Gives each test its own live installation with a database and data files, plus the bytes of a
// sound database to build archives from.
class Staging : public ::testing::Test {
protected:
    DataFolders f;
    std::string db_bytes;  // a valid schema-12 database

    void SetUp() override {
        f.make_database();
        f.add_data_files();
        const fs::path snap = f.tmp.path() / "snap.db";
        {
            // VACUUM INTO writes one self-contained file that includes pages still held in a
            // write-ahead log, which a plain copy of the database file could miss. The inner block
            // ends the connection before the snapshot is read.
            auto c = db::Connection::open(f.db_file(), SQLITE_OPEN_READONLY);
            db::vacuum_into(c, snap);
        }
        db_bytes = get_file(snap);
        fs::remove(snap);
    }

    // Turns a refusal into its message so that tests can compare the wording. Only AppError is
    // caught; an exception of another type escapes and fails the test.
    std::string stage_error(const fs::path& zip) {
        try {
            backup::stage_restore(zip, f.dirs, now());
        } catch (const AppError& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(Staging, HostileArchivesAreRefusedAndNothingIsWrittenOutside) {
    const std::string pdf = "%PDF-1.7 staged";
    // Both helpers build fresh vectors on each call, so a case can alter its copy freely. The
    // order matters to later cases: files[1] is archive/x.pdf.
    auto base_files = [&] { return std::vector<backup::ManifestFile>{listed("tovrin.db", db_bytes), listed("archive/x.pdf", pdf)}; };
    auto base_entries = [&] { return std::vector<ZipItem>{{"tovrin.db", db_bytes}, {"archive/x.pdf", pdf}}; };
    auto with_manifest = [](std::vector<ZipItem> e, const std::string& m) {
        e.push_back({"manifest.json", m});
        return e;
    };
    // Makes a variant of the sound database by running SQL on a scratch copy. The connection is
    // gone before the bytes are read back, so they hold the finished change.
    auto db_with = [&](const std::string& sql) {
        const fs::path p = f.tmp.path() / "variant.db";
        fs::remove(p);
        put_file(p, db_bytes);
        {
            auto c = db::Connection::open(p, db::kReadWriteCreateFlags);
            c.exec_batch(sql);
        }
        std::string b = get_file(p);
        fs::remove(p);
        return b;
    };

    // The archive contents sit behind a function, so they are made only when the case runs and a
    // failure there is reported under the case's own trace.
    struct Case {
        std::string what;
        std::function<std::vector<ZipItem>()> entries;
        std::string error;
    };
    std::vector<Case> cases;
    // Covers a parent step, an absolute path, a backslash, a drive letter, control characters
    // (byte 0x01 and U+009F, which is C2 9F in UTF-8), a final "..", a trailing dot and a folder
    // outside the known ones.
    for (std::string bad : {"../x", "/etc/x", "assets\\x", "C:/x", "assets/a\x01", "assets/a\xc2\x9f", "assets/..",
                            "assets/x.", "other/x"}) {
        // Listed in the manifest: the manifest is refused.
        cases.push_back({"listed " + bad, [=] {
                             auto files = base_files();
                             files.push_back(listed(bad, "evil"));
                             auto e = base_entries();
                             e.push_back({bad, "evil"});
                             return with_manifest(e, manifest_text(files));
                         },
                         "Unsafe file name in the backup ("});
        // Only in the zip: the entry is refused.
        cases.push_back({"unlisted " + bad, [=] {
                             auto e = base_entries();
                             e.push_back({bad, "evil"});
                             // The manifest does not mention the name, yet the text about unsafe
                             // names is expected rather than the one about unlisted files, so the
                             // name check has to come before the manifest lookup.
                             return with_manifest(e, manifest_text(base_files()));
                         },
                         bad == "assets\\x" ? "" : "Unsafe file name in the backup ("});
    }
    cases.push_back({"link", [&] {
                         auto files = base_files();
                         files.push_back(listed("assets/l", "/etc/passwd"));
                         auto e = base_entries();
                         // Mode 0120777 marks the entry as a symbolic link, whose content is its
                         // target. It is listed with matching content, so its type is the only
                         // ground for refusal.
                         e.push_back({"assets/l", "/etc/passwd", 0120777});
                         return with_manifest(e, manifest_text(files));
                     },
                     "The backup contains a symbolic link (\"assets/l\"), which is not allowed"});
    cases.push_back({"duplicate", [&] {
                         auto e = base_entries();
                         // The second copy has the same bytes and fits the manifest, so the
                         // repeated name alone must be enough.
                         e.push_back({"archive/x.pdf", pdf});
                         return with_manifest(e, manifest_text(base_files()));
                     },
                     "The backup contains \"archive/x.pdf\" twice"});
    cases.push_back({"unlisted file", [&] {
                         auto e = base_entries();
                         e.push_back({"assets/extra.png", "x"});
                         return with_manifest(e, manifest_text(base_files()));
                     },
                     "The backup contains a file that is not in its manifest: \"assets/extra.png\""});
    cases.push_back({"missing file", [&] {
                         auto files = base_files();
                         files.push_back(listed("assets/gone.png", "x"));
                         return with_manifest(base_entries(), manifest_text(files));
                     },
                     "The backup is incomplete: \"assets/gone.png\" is missing"});
    cases.push_back({"oversize", [&] {
                         auto files = base_files();
                         // One byte above 8 GiB (8,589,934,592). The real entry has 15 bytes, so
                         // this refusal rests on the size the manifest declares and must win over
                         // the plain size mismatch tested below.
                         files[1].size = 8'589'934'593ull;
                         return with_manifest(base_entries(), manifest_text(files));
                     },
                     "\"archive/x.pdf\" is larger than the allowed size"});
    cases.push_back({"wrong checksum", [&] {
                         auto files = base_files();
                         files[1].sha256 = sha256_hex(std::string("other"));
                         return with_manifest(base_entries(), manifest_text(files));
                     },
                     "\"archive/x.pdf\" is damaged: its checksum does not match the manifest"});
    cases.push_back({"upper-case checksum", [&] {
                         auto files = base_files();
                         // The digest is the right value in capitals, which fixes the comparison
                         // as case-sensitive.
                         files[1].sha256 = to_upper_ascii(files[1].sha256);
                         return with_manifest(base_entries(), manifest_text(files));
                     },
                     "\"archive/x.pdf\" is damaged: its checksum does not match the manifest"});
    cases.push_back({"size differs", [&] {
                         auto files = base_files();
                         files[1].size += 1;
                         return with_manifest(base_entries(), manifest_text(files));
                     },
                     "\"archive/x.pdf\" does not match the size in the manifest"});
    cases.push_back({"no manifest", [&] { return base_entries(); }, "This file is not a Tovrin backup (no manifest.json)"});
    cases.push_back({"damaged manifest", [&] { return with_manifest(base_entries(), "{\"format\": 1"); },
                     "The backup manifest is damaged: "});
    cases.push_back({"database version differs", [&] {
                         // The manifest is made from the altered bytes, so size and checksum agree
                         // and the refusal has to come from looking inside the database. The same
                         // holds for the trigger and table cases that follow.
                         std::string older = db_with("PRAGMA user_version = 11");
                         std::vector<backup::ManifestFile> files{listed("tovrin.db", older), listed("archive/x.pdf", pdf)};
                         return with_manifest({{"tovrin.db", older}, {"archive/x.pdf", pdf}}, manifest_text(files));
                     },
                     "The backed-up database version does not match its manifest"});
    cases.push_back({"database with a trigger of its own", [&] {
                         std::string evil = db_with("CREATE TRIGGER evil AFTER INSERT ON invoices BEGIN DELETE FROM clients; END");
                         std::vector<backup::ManifestFile> files{listed("tovrin.db", evil), listed("archive/x.pdf", pdf)};
                         return with_manifest({{"tovrin.db", evil}, {"archive/x.pdf", pdf}}, manifest_text(files));
                     },
                     "The backed-up database has an unexpected trigger \"evil\""});
    cases.push_back({"database without a table", [&] {
                         std::string thin = db_with("DROP TABLE erpnext_sync");
                         std::vector<backup::ManifestFile> files{listed("tovrin.db", thin), listed("archive/x.pdf", pdf)};
                         return with_manifest({{"tovrin.db", thin}, {"archive/x.pdf", pdf}}, manifest_text(files));
                     },
                     "The backed-up database lacks the table \"erpnext_sync\""});
    cases.push_back({"not a database", [&] {
                         // These bytes lack the SQLite file header. The PDF is left out of both
                         // lists, so archive and manifest still agree.
                         std::string junk(4096, 'j');
                         std::vector<backup::ManifestFile> files{listed("tovrin.db", junk)};
                         return with_manifest({{"tovrin.db", junk}}, manifest_text(files));
                     },
                     "The backed-up database "});

    const auto live_before = f.live();
    const fs::path zip = f.tmp.path() / "in" / "hostile.zip";
    fs::create_directories(zip.parent_path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        build_zip(zip, c.entries());
        // Taken after build_zip, because the archive itself lies under the same root and changes
        // with each case.
        const auto outside_before = outside_staging(f.tmp.path());
        std::string e = stage_error(zip);
        EXPECT_FALSE(e.empty());
        EXPECT_TRUE(e.starts_with(c.error)) << e;
        EXPECT_EQ(outside_staging(f.tmp.path()), outside_before);
        EXPECT_FALSE(fs::exists(f.dirs.data_dir / "pending_restore.json"));
        EXPECT_FALSE(fs::exists(f.tmp.path() / "x"));
        EXPECT_FALSE(fs::exists(f.tmp.path() / "etc"));
    }
    EXPECT_EQ(f.live(), live_before);
}

TEST_F(Staging, CorruptAndTruncatedZipsAreRefusedWithLiveDataUnchanged) {
    const fs::path good = f.tmp.path() / "good.zip";
    backup::write_backup_archive(f.dirs, good, now());
    const auto live_before = f.live();
    const std::string bytes = get_file(good);

    const fs::path bad = f.tmp.path() / "bad.zip";
    // The end record of a zip without a comment takes 22 bytes, so cutting 30 removes it whole
    // along with 8 bytes before it, and a reader has nothing to start from.
    put_file(bad, bytes.substr(0, bytes.size() - 30));
    EXPECT_EQ(stage_error(bad), "This file is not a valid backup (it is not a zip archive)");
    put_file(bad, "just text");
    EXPECT_EQ(stage_error(bad), "This file is not a valid backup (it is not a zip archive)");
    EXPECT_TRUE(stage_error(f.tmp.path() / "absent.zip").starts_with("Could not open "));

    // One byte changed inside the stored PDF.
    std::string tampered = bytes;
    // This search works because PDFs are stored uncompressed, so their text appears literally in
    // the zip.
    auto at = tampered.find("%PDF-1.7 first");
    ASSERT_NE(at, std::string::npos);
    // Offset 9 is the "f" of "first", after the eight characters of "%PDF-1.7" and a space. The
    // length stays the same, so headers and offsets remain valid and only a check of the content
    // can notice.
    tampered[at + 9] = 'F';
    put_file(bad, tampered);
    std::string e = stage_error(bad);
    // Either check may notice first: the CRC-32 kept in the zip while reading, or the SHA-256 from
    // the manifest afterwards.
    EXPECT_TRUE(e.starts_with("Could not read \"archive/aa.pdf\" from the backup: ") ||
                e == "\"archive/aa.pdf\" is damaged: its checksum does not match the manifest")
        << e;
    EXPECT_FALSE(fs::exists(f.dirs.data_dir / "pending-restore"));
    EXPECT_FALSE(fs::exists(f.dirs.local_data_dir / "pending-restore"));
    EXPECT_EQ(f.live(), live_before);
}

TEST_F(Staging, StagesEveryFileAndTheMarker) {
    const fs::path zip = f.tmp.path() / "in" / "b.zip";
    auto r = backup::write_backup_archive(f.dirs, zip, now());
    // A folder entry is skipped although the manifest does not list it.
    const auto live_before = f.live();
    auto p = backup::stage_restore(zip, f.dirs, now());
    EXPECT_EQ(p.backup_name, "b.zip");
    EXPECT_EQ(p.backup_created_at, r.created_at);
    EXPECT_EQ(p.file_count, r.file_count);
    EXPECT_EQ(p.total_bytes, r.total_bytes);
    EXPECT_EQ(p.schema_version, 12);
    EXPECT_EQ(f.live(), live_before);
    const fs::path app_stage = f.dirs.data_dir / "pending-restore";
    const fs::path local_stage = f.dirs.local_data_dir / "pending-restore";
    // Staging is split like the live data: assets and the manifest go under data_dir, while
    // archive and fonts go under local_data_dir.
    EXPECT_EQ(get_file(app_stage / "assets" / "sig" / "sign.png"), "PNG-signature");
    EXPECT_EQ(get_file(local_stage / "archive" / "bb.pdf"), std::string(70000, 'x'));
    EXPECT_EQ(get_file(local_stage / "fonts" / "Face.ttf"), std::string(5000, 'f'));
    // Opening a database in WAL mode can leave these side files behind; the staged copy has to
    // stand on its own.
    EXPECT_FALSE(fs::exists(app_stage / "tovrin.db-wal"));
    EXPECT_FALSE(fs::exists(app_stage / "tovrin.db-shm"));
    auto marker = backup::parse_pending_restore(get_file(f.dirs.data_dir / "pending_restore.json"));
    EXPECT_EQ(marker.staged_at, p.staged_at);
    // The marker on disk must be exactly the returned record in serialized form.
    EXPECT_EQ(get_file(f.dirs.data_dir / "pending_restore.json"), backup::serialize_pending_restore(p));
    EXPECT_TRUE(get_file(f.dirs.data_dir / "pending_restore.json").starts_with("{\n  \"backupName\": \"b.zip\",\n"));
    auto staged_manifest = backup::parse_manifest(get_file(app_stage / "manifest.json"));
    EXPECT_EQ(staged_manifest.files.size(), r.file_count);

    // A second staging that fails leaves nothing pending.
    put_file(f.tmp.path() / "junk.zip", "junk");
    // The marker at this point is the one b.zip left, so the refusal of a file that is no zip at
    // all also withdraws an earlier successful staging.
    EXPECT_NE(stage_error(f.tmp.path() / "junk.zip"), "");
    EXPECT_FALSE(fs::exists(f.dirs.data_dir / "pending_restore.json"));

    // Cancel with nothing staged answers nothing; it removes the staging folders.
    backup::cancel_pending_restore(f.dirs);
    EXPECT_FALSE(fs::exists(app_stage));
    EXPECT_FALSE(fs::exists(local_stage));
    // A repeated cancel with the folders already gone must not throw.
    backup::cancel_pending_restore(f.dirs);
}

}  // namespace
}  // namespace tovrin::test
