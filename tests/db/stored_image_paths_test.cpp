// Portable image paths: the normalisation and the one-transaction rewrite at start-up.
#include <gtest/gtest.h>

#include "db/open_database.hpp"
#include "db/stored_image_paths.hpp"
#include "support/temp_home.hpp"

namespace tovrin::db {
namespace {

namespace fs = std::filesystem;

// Only paths inside the assets folder of this data directory become relative, and they lose double
// slashes, "." parts and a trailing slash. The assetsx row shows that whole path components are
// compared, not a text prefix. Files beside assets, another user's folder, relative paths and
// plain text come back unchanged.
TEST(NormalizeStoredImagePath, Table) {
    const fs::path data = "/home/asha/.config/com.kelmarcis.tovrin";
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"/home/asha/.config/com.kelmarcis.tovrin/assets/logo.png", "assets/logo.png"},
        {"/home/asha/.config/com.kelmarcis.tovrin/assets/sub/name.png", "assets/sub/name.png"},
        {"/home/asha/.config/com.kelmarcis.tovrin/assets", "assets"},
        {"/home/asha/.config/com.kelmarcis.tovrin/assets/", "assets"},
        {"/home/asha/.config/com.kelmarcis.tovrin//assets/./x.png", "assets/x.png"},
        {"assets/logo.png", "assets/logo.png"},
        {"/home/asha/.config/com.kelmarcis.tovrin/logo.png", "/home/asha/.config/com.kelmarcis.tovrin/logo.png"},
        {"/home/ravi/.config/com.kelmarcis.tovrin/assets/logo.png", "/home/ravi/.config/com.kelmarcis.tovrin/assets/logo.png"},
        {"/home/asha/.config/com.kelmarcis.tovrin/assetsx/logo.png", "/home/asha/.config/com.kelmarcis.tovrin/assetsx/logo.png"},
        {"not a path at all", "not a path at all"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(normalize_stored_image_path(c.in, data), c.out) << c.in;
}

// The members depend on their order: data is taken from dir, and c opens a file below data.
// Destruction runs in reverse, so the connection closes before the temporary folder goes.
class ImagePaths : public ::testing::Test {
protected:
    test::TempDir dir;
    fs::path data = dir.path();
    Connection c = open_database(data / "tovrin.db", data / "backups");
    std::string abs(const std::string& name) { return (data / "assets" / name).string(); }

    // An empty optional is stored as SQL NULL, which is how an invoice without a signature or
    // snapshot is set up.
    void add_invoice(std::int64_t id, const std::optional<std::string>& sig, const std::optional<std::string>& snap) {
        c.execute("INSERT INTO invoices (id, number, invoice_date, signature_path, vendor_snapshot, created_at, updated_at) "
                  "VALUES (?1, ?2, '2026-04-01', ?3, ?4, 'x', 'x')",
                  id, "N" + std::to_string(id), sig, snap);
    }
    std::optional<std::string> text(const std::string& sql) {
        return c.query_row(sql, [](const Row& r) { return r.opt_text(0); });
    }
    // SQLite counts every row changed since the connection opened, including updates that store
    // the same value, so an equal count proves that no row was written.
    std::int64_t total_changes() { return sqlite3_total_changes64(c.handle()); }
};

TEST_F(ImagePaths, RewritesEveryColumnAndSnapshotKey) {
    // One path is absolute and the other already portable, so a single row covers both rewriting
    // and leaving alone.
    c.execute("UPDATE app_settings SET logo_path = ?1, signature_path = 'assets/sig.png' WHERE id = 1", abs("logo.png"));
    add_invoice(1, abs("sub/s.png"), R"({"vendorName":"A","logoPath":null,"signaturePath":")" + abs("s2.png") + R"("})");
    // A number in place of a path and a path outside the data directory must both be kept. The
    // next two invoices hold text that is not JSON and JSON that is not an object; neither may
    // stop the run.
    add_invoice(2, std::nullopt, R"({"logoPath":5,"signaturePath":"/elsewhere/s.png"})");
    add_invoice(3, std::nullopt, "not json");
    add_invoice(4, std::nullopt, R"([1,2])");

    fix_stored_image_paths(c, data);

    EXPECT_EQ(text("SELECT logo_path FROM app_settings WHERE id = 1"), "assets/logo.png");
    EXPECT_EQ(text("SELECT signature_path FROM app_settings WHERE id = 1"), "assets/sig.png");
    EXPECT_EQ(text("SELECT signature_path FROM invoices WHERE id = 1"), "assets/sub/s.png");
    // A changed snapshot is written out again with its keys sorted, so vendorName moves from first
    // to last. Snapshots without a change keep their original text.
    EXPECT_EQ(text("SELECT vendor_snapshot FROM invoices WHERE id = 1"),
              R"({"logoPath":null,"signaturePath":"assets/s2.png","vendorName":"A"})");
    EXPECT_EQ(text("SELECT vendor_snapshot FROM invoices WHERE id = 2"), R"({"logoPath":5,"signaturePath":"/elsewhere/s.png"})");
    EXPECT_EQ(text("SELECT vendor_snapshot FROM invoices WHERE id = 3"), "not json");
    EXPECT_EQ(text("SELECT vendor_snapshot FROM invoices WHERE id = 4"), "[1,2]");

    // A second run writes nothing.
    std::int64_t before = total_changes();
    fix_stored_image_paths(c, data);
    EXPECT_EQ(total_changes(), before);
}

TEST_F(ImagePaths, FailureOnALaterColumnRollsBackTheEarlierOnes) {
    c.execute("UPDATE app_settings SET logo_path = ?1 WHERE id = 1", abs("logo.png"));
    add_invoice(1, abs("s.png"), std::nullopt);
    // The trigger reacts to updates of signature_path alone, so the logo path in app_settings can
    // still be rewritten before the invoice fails.
    c.exec_batch("CREATE TRIGGER refuse_sig BEFORE UPDATE OF signature_path ON invoices "
                 "BEGIN SELECT RAISE(ABORT, 'no signature updates'); END;");
    try {
        fix_stored_image_paths(c, data);
        // This records a failure without leaving the test, so the checks after the block still
        // run.
        ADD_FAILURE() << "expected a failure";
    } catch (const DbError& e) {
        EXPECT_STREQ(e.what(), "no signature updates");
    }
    // The logo must be absolute again; portable here would mean that the two tables were not
    // changed in one transaction.
    EXPECT_EQ(text("SELECT logo_path FROM app_settings WHERE id = 1"), abs("logo.png"));
    // The failed run has to close its transaction too, or the connection could not begin another.
    EXPECT_FALSE(c.in_transaction());
}

}  // namespace
}  // namespace tovrin::db
