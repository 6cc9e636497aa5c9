/*
 * Checks how open_database brings a SQLite file to schema version 12, seeds its default rows and
 * puts a copy in the backups folder before changing existing data. Tests that start from older
 * data build the file with at_version or a plain Connection, let that connection close at the end
 * of its scope, then reopen the file through open_database. They then compare the schema, the
 * rows, the version number and the count of copies.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "db/open_database.hpp"
#include "support/temp_home.hpp"
#include "util/clock.hpp"

using namespace tovrin;
using namespace tovrin::db;
namespace fs = std::filesystem;

namespace {

// A database stopped at an older version, the way an older release left it.
Connection at_version(const fs::path& file, int version) {
    // The migrations are run directly, without open_database, so building the old file adds no
    // copy to the backups folder and does not disturb later counts.
    Connection c = Connection::open(file, kReadWriteCreateFlags);
    run_migrations(c, version);
    return c;
}

// Renders the schema as text so that two databases can be compared with one equality. It covers
// column order, types, NOT NULL, defaults, key membership and index names. CHECK rules, foreign
// keys, triggers and the columns of an index are not in it, so a difference there needs a test of
// its own.
std::string table_shape(Connection& c) {
    std::string out;
    auto tables = c.query_all("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name",
                              [](const Row& r) { return r.text(0); });
    for (const auto& t : tables) {
        out += t + ":";
        // notnull is an SQL keyword, so the column name has to be quoted.
        Statement st = c.prepare("SELECT cid, name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?1)");
        st.bind(1, t);
        while (st.step()) {
            Row r = st.row();
            // A nullable key column without a default reads " id INTEGER d=- PK". The pk value is
            // a position within the key, so any non-zero value marks a key column.
            out += " " + r.text(1) + " " + r.text(2) + (r.i64(3) ? " NN" : "") + " d=" +
                   (r.is_null(4) ? std::string("-") : r.text(4)) + (r.i64(5) ? " PK" : "");
        }
        out += "\n";
    }
    // The name filter leaves out the sqlite_autoindex entries that SQLite creates by itself for
    // UNIQUE and PRIMARY KEY.
    auto indexes = c.query_all("SELECT name FROM sqlite_master WHERE type = 'index' AND name LIKE 'idx_%' ORDER BY name",
                               [](const Row& r) { return r.text(0); });
    for (const auto& i : indexes) out += "index " + i + "\n";
    return out;
}

// A NULL comes back as the word NULL, which keeps it distinct from an empty string in the
// expectations.
std::string text_of(Connection& c, const std::string& sql) {
    return c.query_row(sql, [](const Row& r) { return r.is_null(0) ? std::string("NULL") : r.text(0); });
}

std::int64_t int_of(Connection& c, const std::string& sql) {
    return c.query_row(sql, [](const Row& r) { return r.i64(0); });
}

// A folder that does not exist counts as zero copies; directory_iterator would throw on it. Files
// with other names are ignored.
std::size_t count_copies(const fs::path& dir) {
    std::size_t n = 0;
    if (!fs::exists(dir)) return 0;
    for (auto& e : fs::directory_iterator(dir)) n += e.path().filename().string().rfind("tovrin-pre-v", 0) == 0;
    return n;
}

}  // namespace

TEST(Migrations, NewDatabaseMigratesInOneGoAndSeeds) {
    test::TempDir dir;
    {
        Connection c = open_database(dir / "tovrin.db", dir / "backups");
        EXPECT_EQ(user_version(c), 12);
        EXPECT_EQ(int_of(c, "SELECT COUNT(*) FROM erpnext_config WHERE id = 1"), 1);
        EXPECT_EQ(text_of(c, "SELECT vendor_state_code FROM app_settings WHERE id = 1"), "");
        EXPECT_EQ(text_of(c, "SELECT default_tax_type FROM app_settings WHERE id = 1"), "none");
        EXPECT_EQ(text_of(c, "SELECT theme FROM app_settings WHERE id = 1"), "g10");
        EXPECT_EQ(int_of(c, "SELECT auto_backup FROM app_settings WHERE id = 1"), 1);
        std::string year = local_strftime(now(), "%Y");
        EXPECT_EQ(text_of(c, "SELECT prefix FROM invoice_series"), "INV/" + year + "-");
        // One number checks three columns: padding 3, next number 1 and active 1 give 300 + 10 + 1
        // = 311.
        EXPECT_EQ(int_of(c, "SELECT padding * 100 + next_number * 10 + is_active FROM invoice_series"), 311);
        EXPECT_EQ(text_of(c, "PRAGMA journal_mode"), "wal");
        EXPECT_EQ(int_of(c, "PRAGMA foreign_keys"), 1);
        EXPECT_EQ(text_of(c, "PRAGMA integrity_check"), "ok");
    }
    EXPECT_EQ(count_copies(dir / "backups"), 0u);  // nothing to lose, so no copy
    {
        Connection c = open_database(dir / "tovrin.db", dir / "backups");  // a second open changes nothing
        EXPECT_EQ(int_of(c, "SELECT COUNT(*) FROM invoice_series"), 1);
        EXPECT_EQ(int_of(c, "SELECT COUNT(*) FROM app_settings"), 1);
    }
    EXPECT_EQ(count_copies(dir / "backups"), 0u);
}

TEST(Migrations, EveryStartingVersionEndsInTheSameSchema) {
    test::TempDir dir;
    // A database created in one go is the reference; each upgraded file has to reach exactly this
    // shape.
    Connection fresh = open_database(dir / "fresh.db", dir / "backups");
    const std::string expected = table_shape(fresh);
    for (int v : {1, 5, 6, 7, 11}) {
        SCOPED_TRACE(v);
        // Each starting version gets its own file. The backups folder is shared, which does no
        // harm because copies are not counted here.
        fs::path file = dir / ("v" + std::to_string(v) + ".db");
        { Connection c = at_version(file, v); }
        Connection c = open_database(file, dir / "backups");
        EXPECT_EQ(table_shape(c), expected);
        EXPECT_EQ(user_version(c), 12);
    }
}

TEST(Migrations, VersionOneDataIsFixedAndBackfilled) {
    test::TempDir dir;
    fs::path file = dir / "tovrin.db";
    {
        Connection c = at_version(file, 1);
        // Only the columns known to version 1 are filled, and the GSTIN is the value from which
        // the later columns are expected to follow.
        c.execute("INSERT INTO app_settings (id, vendor_name, vendor_gstin, logo_path) VALUES (1, 'Acme', '29ABCDE1234F1Z5', NULL)");
        c.execute("INSERT INTO invoices (number, invoice_date, tax_type, created_at, updated_at) VALUES ('A1', '2024-01-01', 'igst', 't', 't')");
        c.execute("INSERT INTO invoices (number, invoice_date, tax_type, created_at, updated_at) VALUES ('A2', '2024-01-02', 'none', 't', 't')");
    }
    Connection c = open_database(file, dir / "backups");
    // A supplier with a GSTIN becomes regular with cgst_sgst as the default tax; the next test
    // covers one without.
    EXPECT_EQ(text_of(c, "SELECT gst_registration FROM app_settings"), "regular");
    EXPECT_EQ(text_of(c, "SELECT default_tax_type FROM app_settings"), "cgst_sgst");
    // The state code 29 is the first two digits of the GSTIN. Unset texts appear as empty strings,
    // while the missing logo and signature paths appear as JSON null.
    EXPECT_EQ(text_of(c, "SELECT vendor_snapshot FROM invoices WHERE number = 'A1'"),
              R"({"vendorName":"Acme","vendorAddress":"","vendorEmail":"","vendorPhone":"","vendorPan":"","vendorGstin":"29ABCDE1234F1Z5","vendorStateCode":"29","logoPath":null,"signaturePath":null,"gstRegistration":"regular","signatoryName":"","signatoryDesignation":""})");
    // The document type follows the tax type: the igst invoice becomes tax_invoice and the one
    // with none becomes invoice.
    EXPECT_EQ(text_of(c, "SELECT group_concat(snapshot_origin || ':' || doc_type, ',') FROM invoices ORDER BY id"),
              "backfilled:tax_invoice,backfilled:invoice");
    EXPECT_EQ(count_copies(dir / "backups"), 1u);
    // The number in the copy's name is the version the file had before migrating, here 1.
    EXPECT_TRUE(fs::exists(dir / "backups") && fs::directory_iterator(dir / "backups")->path().filename().string().rfind("tovrin-pre-v1-", 0) == 0);
}

TEST(Migrations, UnregisteredSupplierDefaultsToNoTax) {
    test::TempDir dir;
    fs::path file = dir / "tovrin.db";
    {
        Connection c = at_version(file, 1);
        c.execute("INSERT INTO app_settings (id, vendor_name) VALUES (1, 'Acme')");
    }
    Connection c = open_database(file, dir / "backups");
    EXPECT_EQ(text_of(c, "SELECT gst_registration || '/' || default_tax_type FROM app_settings"), "unregistered/none");
}

TEST(Migrations, ClientCategoriesFromVersionSix) {
    test::TempDir dir;
    fs::path file = dir / "tovrin.db";
    {
        Connection c = at_version(file, 6);
        // The text NA and an empty GSTIN must both end as unregistered; the third value is an
        // actual number.
        for (const char* g : {"NA", "", "27AAPFU0939F1ZV"}) {
            c.execute("INSERT INTO clients (name, gstin, created_at) VALUES ('c', ?1, 't')", std::string(g));
        }
    }
    Connection c = open_database(file, dir / "backups");
    // The inner query sorts by id so that the categories are joined in the order the clients were
    // inserted.
    EXPECT_EQ(text_of(c, "SELECT group_concat(gst_category, ',') FROM (SELECT gst_category FROM clients ORDER BY id)"),
              "unregistered,unregistered,registered_regular");
}

TEST(Migrations, ItemPresetRebuildKeepsIdsCounterAndNewUnitRule) {
    test::TempDir dir;
    fs::path file = dir / "tovrin.db";
    {
        Connection c = at_version(file, 7);
        c.execute("INSERT INTO item_presets (description, unit, created_at) VALUES ('Design', 'hour', 't')");
        c.execute("INSERT INTO item_presets (description, unit, created_at) VALUES ('Gone', 'unit', 't')");
        c.execute("DELETE FROM item_presets WHERE description = 'Gone'");  // the newest id, deleted
        // At version 7 the unit box is still refused. The failed insert is undone and takes no id,
        // so the id counter stays at 2.
        EXPECT_THROW(c.execute("INSERT INTO item_presets (description, unit, created_at) VALUES ('x', 'box', 't')"), DbError);
    }
    Connection c = open_database(file, dir / "backups");
    // Rebuilding the table must carry over the existing ids, since other data may refer to them,
    // and the counter as well: copying just the rows would restart it at the highest surviving id,
    // 1, and hand out 2 again.
    EXPECT_EQ(int_of(c, "SELECT id FROM item_presets WHERE description = 'Design'"), 1);
    c.execute("INSERT INTO item_presets (description, unit, created_at) VALUES ('Boxes', 'box', 't')");
    EXPECT_EQ(int_of(c, "SELECT id FROM item_presets WHERE description = 'Boxes'"), 3);  // 2 is never handed out again
    // Units are free text after the upgrade, but thirteen characters is too long and a unit of
    // spaces alone counts as blank.
    EXPECT_THROW(c.execute("INSERT INTO item_presets (description, unit, created_at) VALUES ('x', '1234567890123', 't')"), DbError);
    EXPECT_THROW(c.execute("INSERT INTO item_presets (description, unit, created_at) VALUES ('x', '   ', 't')"), DbError);
}

TEST(Migrations, ConstraintsOfTheFinalSchema) {
    test::TempDir dir;
    Connection c = open_database(dir / "tovrin.db", dir / "backups");
    auto font = [&](int hidden) {
        c.execute("INSERT INTO user_fonts (face, family_name, full_name, weight, style, sha256, file_name, format, size, "
                  "licence_ack_at, imported_at, hidden) VALUES ('Now', 'Now', 'Now', 400, 'normal', 'x', 'f', 'ttf', 1, 't', 't', ?1)",
                  hidden);
    };
    // The rows differ only in hidden. A visible and a hidden font may share the same details, but
    // a second visible one is refused.
    font(0);
    font(1);
    EXPECT_THROW(font(0), DbError);
    c.execute("INSERT INTO invoices (number, invoice_date, created_at, updated_at) VALUES ('A', '2024-01-01', 't', 't')");
    c.execute("INSERT INTO invoice_items (invoice_id) VALUES (1)");
    // A payment needs a non-zero amount or a non-zero tax deduction; with both at 0 it is refused.
    // The next insert leaves out tds_paise and relies on its default.
    EXPECT_THROW(c.execute("INSERT INTO payments (invoice_id, paid_on, amount_paise, tds_paise, mode, created_at) "
                           "VALUES (1, '2024-01-02', 0, 0, 'upi', 't')"), DbError);
    c.execute("INSERT INTO payments (invoice_id, paid_on, amount_paise, mode, created_at) VALUES (1, '2024-01-02', 5, 'upi', 't')");
    // A payment blocks deletion of its invoice, whereas items are removed along with it. Both
    // depend on foreign key enforcement, which SQLite switches on per connection.
    EXPECT_THROW(c.execute("DELETE FROM invoices WHERE id = 1"), DbError);
    c.execute("DELETE FROM payments");
    c.execute("DELETE FROM invoices WHERE id = 1");
    EXPECT_EQ(int_of(c, "SELECT COUNT(*) FROM invoice_items"), 0);
}

TEST(Migrations, FailedMigrationRollsBackWholly) {
    test::TempDir dir;
    fs::path file = dir / "tovrin.db";
    {
        Connection c = at_version(file, 7);
        c.execute("CREATE TABLE payments (x INTEGER)");  // makes migration 8 fail
    }
    try {
        open_database(file, dir / "backups");
        FAIL() << "expected a failure";
    } catch (const OpenError& e) {
        std::string msg = e.what();
        EXPECT_EQ(msg.rfind("database migration failed: ", 0), 0u) << msg;
        // SQLite's own message has to survive behind the prefix, so that the cause can be read
        // from the error.
        EXPECT_NE(msg.find("table payments already exists"), std::string::npos) << msg;
    }
    // Opened without open_database, because that would try to migrate again and change what is
    // being inspected.
    Connection c = Connection::open(file, kReadWriteCreateFlags);
    EXPECT_EQ(user_version(c), 7);
    // A fully migrated database has auto_backup, so its absence shows that no part of the upgrade
    // stayed behind.
    EXPECT_EQ(int_of(c, "SELECT COUNT(*) FROM pragma_table_info('app_settings') WHERE name = 'auto_backup'"), 0);
    // The copy is made before the migration starts and is not removed when the migration fails.
    EXPECT_EQ(count_copies(dir / "backups"), 1u);
}

TEST(Migrations, TooHighOrNegativeVersionIsRefusedUntouched) {
    // 13 is one above the newest known version. A negative version is refused with the same text,
    // although it is not too high.
    for (int v : {13, -1}) {
        SCOPED_TRACE(v);
        test::TempDir dir;
        fs::path file = dir / "tovrin.db";
        {
            Connection c = Connection::open(file, kReadWriteCreateFlags);
            c.exec_batch("CREATE TABLE keep (x); INSERT INTO keep VALUES (42); PRAGMA user_version = " + std::to_string(v));
        }
        try {
            open_database(file, dir / "backups");
            FAIL();
        } catch (const OpenError& e) {
            EXPECT_STREQ(e.what(),
                         "database migration failed: Attempt to migrate a database with a migration number that is too high");
        }
        Connection c = Connection::open(file, kReadWriteCreateFlags);
        EXPECT_EQ(user_version(c), v);
        EXPECT_EQ(int_of(c, "SELECT x FROM keep"), 42);
        // The refusal comes before the snapshot step, so no copy is made.
        EXPECT_EQ(count_copies(dir / "backups"), 0u);
    }
}

TEST(Migrations, CopiesArePrunedToTenAndNamesNeverCollide) {
    test::TempDir dir;
    fs::create_directories(dir / "backups");
    // Makes eleven copies with different stamps: i = 0 gives tovrin-pre-v0-20200100-000000.db and
    // i = 10 gives tovrin-pre-v1-20200100-000001.db. The version cycles through 0 to 2, so sorting
    // by whole name and sorting by stamp give different orders.
    for (int i = 0; i < 11; ++i) {
        std::ofstream(dir / "backups" / ("tovrin-pre-v" + std::to_string(i % 3) + "-2020010" + std::to_string(i % 10) +
                                         "-00000" + std::to_string(i / 10) + ".db"))
            << "x";
    }
    std::ofstream(dir / "backups" / "other.txt") << "keep";
    Connection src = Connection::open(dir / "a.db", kReadWriteCreateFlags);
    src.exec_batch("CREATE TABLE t (x)");
    fs::path first = snapshot_before_migration(src, dir / "backups", 5);
    fs::path second = snapshot_before_migration(src, dir / "backups", 5);  // same second
    EXPECT_NE(first, second);
    EXPECT_EQ(first.filename().string().rfind("tovrin-pre-v5-", 0), 0u);
    // Eleven old copies and two new ones make thirteen; pruning brings them down to ten. The file
    // other.txt lacks the prefix, so it is neither counted nor removed.
    EXPECT_EQ(count_copies(dir / "backups"), 10u);
    EXPECT_TRUE(fs::exists(dir / "backups" / "other.txt"));
    EXPECT_TRUE(fs::exists(second));
    EXPECT_FALSE(fs::exists(dir / "backups" / "tovrin-pre-v0-20200100-000000.db"));  // the oldest stamp went first
}

TEST(Migrations, VersionZeroWithForeignTablesIsCopiedFirst) {
    test::TempDir dir;
    fs::path file = dir / "tovrin.db";
    {
        Connection c = Connection::open(file, kReadWriteCreateFlags);
        // The version is still 0, as in a new file, but a table exists. That is data which could
        // be lost, so a copy is required.
        c.exec_batch("CREATE TABLE notes (x)");
    }
    Connection c = open_database(file, dir / "backups");
    ASSERT_EQ(count_copies(dir / "backups"), 1u);
    EXPECT_EQ(fs::directory_iterator(dir / "backups")->path().filename().string().rfind("tovrin-pre-v0-", 0), 0u);
}

TEST(Migrations, BackupsFolderThatCannotBeCreatedFailsBeforeMigrating) {
    test::TempDir dir;
    fs::path file = dir / "tovrin.db";
    { Connection c = at_version(file, 5); }
    // A regular file with the folder's name makes creating the folder fail.
    std::ofstream(dir / "backups") << "a file in the way";
    try {
        open_database(file, dir / "backups");
        FAIL();
    } catch (const OpenError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("file system error: ", 0), 0u) << e.what();
    }
    Connection c = Connection::open(file, kReadWriteCreateFlags);
    // Without a place for the copy the migration must not begin, so the version stays at 5.
    EXPECT_EQ(user_version(c), 5);
}

TEST(Migrations, SeriesIsSeededAgainWhenAllWereDeleted) {
    test::TempDir dir;
    {
        Connection c = open_database(dir / "tovrin.db", dir / "backups");
        // The schema is already at version 12 on the second open, so the new row comes from
        // seeding, not from a migration step.
        c.execute("DELETE FROM invoice_series");
    }
    Connection c = open_database(dir / "tovrin.db", dir / "backups");
    EXPECT_EQ(int_of(c, "SELECT COUNT(*) FROM invoice_series"), 1);
}
