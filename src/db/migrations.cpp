// The twelve schema migrations, applied in order and never undone.
#include <array>
#include <string>

#include <fmt/format.h>

#include "db/open_database.hpp"

namespace tovrin::db {

namespace {

// Migration n is element n - 1, and the order is fixed because later batches build on earlier
// ones: 10 adds erpnext_item_code to item_presets, and 12 copies that column into its rebuilt
// table. The length is kSchemaVersion, so an extra element does not compile, while a missing one
// would leave an empty string at the end. A database that is past a batch does not run it again. A
// schema change therefore needs a new element and a higher kSchemaVersion; editing an old batch
// would reach only databases that have not run it yet.
const std::array<std::string, kSchemaVersion> kMigrations = {
    // 1
    R"SQL(CREATE TABLE IF NOT EXISTS app_settings (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    vendor_name TEXT NOT NULL DEFAULT '',
    vendor_address TEXT NOT NULL DEFAULT '',
    vendor_email TEXT NOT NULL DEFAULT '',
    vendor_phone TEXT NOT NULL DEFAULT '',
    vendor_pan TEXT NOT NULL DEFAULT '',
    vendor_gstin TEXT NOT NULL DEFAULT '',
    vendor_state_code TEXT NOT NULL DEFAULT '29',
    logo_path TEXT,
    signature_path TEXT,
    default_bank_id INTEGER,
    default_tax_rate REAL NOT NULL DEFAULT 18,
    default_tax_type TEXT NOT NULL DEFAULT 'cgst_sgst',
    payment_terms_days INTEGER NOT NULL DEFAULT 30,
    currency TEXT NOT NULL DEFAULT 'INR',
    onboarded INTEGER NOT NULL DEFAULT 0,
    theme TEXT NOT NULL DEFAULT 'g10'
);
CREATE TABLE IF NOT EXISTS bank_accounts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    label TEXT NOT NULL DEFAULT '',
    bank_name TEXT NOT NULL DEFAULT '',
    account_name TEXT NOT NULL DEFAULT '',
    account_no TEXT NOT NULL DEFAULT '',
    branch TEXT NOT NULL DEFAULT '',
    ifsc TEXT NOT NULL DEFAULT '',
    is_default INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS invoice_series (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    prefix TEXT NOT NULL,
    padding INTEGER NOT NULL DEFAULT 3,
    next_number INTEGER NOT NULL DEFAULT 1,
    is_active INTEGER NOT NULL DEFAULT 1,
    created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS clients (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    address TEXT NOT NULL DEFAULT '',
    gstin TEXT NOT NULL DEFAULT '',
    state_code TEXT NOT NULL DEFAULT '',
    po_number TEXT NOT NULL DEFAULT '',
    created_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS invoices (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    number TEXT NOT NULL UNIQUE,
    series_id INTEGER,
    invoice_date TEXT NOT NULL,
    due_date TEXT NOT NULL DEFAULT '',
    client_id INTEGER,
    client_name TEXT NOT NULL DEFAULT '',
    client_address TEXT NOT NULL DEFAULT '',
    client_gstin TEXT NOT NULL DEFAULT '',
    po_number TEXT NOT NULL DEFAULT '',
    place_of_supply_state_code TEXT NOT NULL DEFAULT '',
    subtotal REAL NOT NULL DEFAULT 0,
    discount REAL NOT NULL DEFAULT 0,
    tax_type TEXT NOT NULL DEFAULT 'none',
    tax_rate REAL NOT NULL DEFAULT 0,
    cgst_amount REAL NOT NULL DEFAULT 0,
    sgst_amount REAL NOT NULL DEFAULT 0,
    igst_amount REAL NOT NULL DEFAULT 0,
    total REAL NOT NULL DEFAULT 0,
    amount_in_words TEXT NOT NULL DEFAULT '',
    bank_account_id INTEGER,
    bank_snapshot TEXT NOT NULL DEFAULT '',
    signature_path TEXT,
    notes TEXT NOT NULL DEFAULT '',
    status TEXT NOT NULL DEFAULT 'issued',
    created_at TEXT NOT NULL,
    updated_at TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS invoice_items (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    invoice_id INTEGER NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,
    description TEXT NOT NULL DEFAULT '',
    mode TEXT NOT NULL DEFAULT 'fixed',
    rate REAL NOT NULL DEFAULT 0,
    unit TEXT NOT NULL DEFAULT 'unit',
    quantity REAL NOT NULL DEFAULT 1,
    amount REAL NOT NULL DEFAULT 0,
    sort_order INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_invoice_items_invoice ON invoice_items(invoice_id);
CREATE INDEX IF NOT EXISTS idx_invoices_created ON invoices(created_at DESC);
)SQL",
    // 2
    R"SQL(ALTER TABLE app_settings ADD COLUMN gst_registration TEXT NOT NULL DEFAULT 'unregistered';
ALTER TABLE app_settings ADD COLUMN default_hsn_sac TEXT NOT NULL DEFAULT '';
ALTER TABLE app_settings ADD COLUMN signatory_name TEXT NOT NULL DEFAULT '';
ALTER TABLE app_settings ADD COLUMN signatory_designation TEXT NOT NULL DEFAULT '';
UPDATE app_settings SET gst_registration = 'regular' WHERE vendor_gstin <> '';
UPDATE app_settings SET default_tax_type = 'none' WHERE gst_registration = 'unregistered';
ALTER TABLE invoices ADD COLUMN doc_type TEXT NOT NULL DEFAULT 'invoice';
ALTER TABLE invoices ADD COLUMN reverse_charge INTEGER NOT NULL DEFAULT 0;
ALTER TABLE invoices ADD COLUMN vendor_snapshot TEXT;
ALTER TABLE invoices ADD COLUMN render_prefs TEXT;
ALTER TABLE invoices ADD COLUMN snapshot_origin TEXT NOT NULL DEFAULT 'issued';
ALTER TABLE invoices ADD COLUMN cancelled_at TEXT;
ALTER TABLE invoices ADD COLUMN cancel_reason TEXT NOT NULL DEFAULT '';
ALTER TABLE invoices ADD COLUMN archived_pdf_sha256 TEXT;
UPDATE invoices SET
    vendor_snapshot = (SELECT json_object(
        'vendorName', s.vendor_name,
        'vendorAddress', s.vendor_address,
        'vendorEmail', s.vendor_email,
        'vendorPhone', s.vendor_phone,
        'vendorPan', s.vendor_pan,
        'vendorGstin', s.vendor_gstin,
        'vendorStateCode', s.vendor_state_code,
        'logoPath', s.logo_path,
        'signaturePath', s.signature_path,
        'gstRegistration', s.gst_registration,
        'signatoryName', s.signatory_name,
        'signatoryDesignation', s.signatory_designation) FROM app_settings s WHERE s.id = 1),
    snapshot_origin = 'backfilled',
    doc_type = CASE WHEN tax_type <> 'none' THEN 'tax_invoice' ELSE 'invoice' END;
ALTER TABLE invoice_items ADD COLUMN hsn_sac TEXT NOT NULL DEFAULT '';
CREATE TABLE IF NOT EXISTS invoice_drafts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    payload TEXT NOT NULL,
    updated_at TEXT NOT NULL
);
)SQL",
    // 3
    R"SQL(ALTER TABLE app_settings ADD COLUMN render_prefs TEXT NOT NULL DEFAULT '';
)SQL",
    // 4
    R"SQL(ALTER TABLE invoices ADD COLUMN archived_fingerprint TEXT;
ALTER TABLE invoices ADD COLUMN archived_at TEXT;
ALTER TABLE app_settings ADD COLUMN last_export_dir TEXT NOT NULL DEFAULT '';
)SQL",
    // 5
    R"SQL(ALTER TABLE app_settings ADD COLUMN logo_original_path TEXT;
ALTER TABLE app_settings ADD COLUMN logo_knockout_path TEXT;
ALTER TABLE app_settings ADD COLUMN logo_meta TEXT NOT NULL DEFAULT '';
ALTER TABLE app_settings ADD COLUMN logo_includes_name TEXT NOT NULL DEFAULT 'auto';
)SQL",
    // 6
    R"SQL(CREATE TABLE user_fonts (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    face TEXT NOT NULL CHECK (face IN ('Now', 'Gotham', 'Open Sauce One')),
    family_name TEXT NOT NULL,
    full_name TEXT NOT NULL,
    style_name TEXT NOT NULL DEFAULT '',
    weight INTEGER NOT NULL CHECK (weight BETWEEN 100 AND 900),
    style TEXT NOT NULL CHECK (style IN ('normal', 'italic')),
    sha256 TEXT NOT NULL,
    file_name TEXT NOT NULL,
    format TEXT NOT NULL CHECK (format IN ('ttf', 'otf')),
    size INTEGER NOT NULL,
    fs_type INTEGER NOT NULL DEFAULT 0,
    has_rupee INTEGER NOT NULL DEFAULT 0,
    licence_ack_at TEXT NOT NULL,
    imported_at TEXT NOT NULL,
    hidden INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX idx_user_fonts_sha ON user_fonts(sha256);
CREATE UNIQUE INDEX idx_user_fonts_slot ON user_fonts(face, weight, style) WHERE hidden = 0;
)SQL",
    // 7
    R"SQL(ALTER TABLE clients ADD COLUMN address_line1 TEXT NOT NULL DEFAULT '';
ALTER TABLE clients ADD COLUMN address_line2 TEXT NOT NULL DEFAULT '';
ALTER TABLE clients ADD COLUMN city TEXT NOT NULL DEFAULT '';
ALTER TABLE clients ADD COLUMN pincode TEXT NOT NULL DEFAULT '';
ALTER TABLE clients ADD COLUMN gst_category TEXT NOT NULL DEFAULT 'unregistered' CHECK (gst_category IN ('registered_regular', 'unregistered', 'composition', 'sez', 'overseas'));
ALTER TABLE clients ADD COLUMN default_notes TEXT NOT NULL DEFAULT '';
ALTER TABLE clients ADD COLUMN payment_terms_days INTEGER;
UPDATE clients SET gst_category = 'registered_regular' WHERE gstin <> '' AND gstin <> 'NA';
CREATE TABLE item_presets (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    description TEXT NOT NULL,
    hsn_sac TEXT NOT NULL DEFAULT '',
    mode TEXT NOT NULL DEFAULT 'fixed' CHECK (mode IN ('fixed', 'rate')),
    unit TEXT NOT NULL DEFAULT 'unit' CHECK (unit IN ('second', 'minute', 'hour', 'session', 'unit')),
    rate_paise INTEGER NOT NULL DEFAULT 0 CHECK (rate_paise >= 0),
    sort_order INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL
);
)SQL",
    // 8
    R"SQL(CREATE TABLE payments (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    invoice_id INTEGER NOT NULL REFERENCES invoices(id),
    paid_on TEXT NOT NULL,
    amount_paise INTEGER NOT NULL DEFAULT 0 CHECK (amount_paise >= 0),
    tds_paise INTEGER NOT NULL DEFAULT 0 CHECK (tds_paise >= 0),
    mode TEXT NOT NULL CHECK (mode IN ('bank_transfer', 'upi', 'cash', 'cheque', 'other')),
    reference TEXT NOT NULL DEFAULT '',
    notes TEXT NOT NULL DEFAULT '',
    created_at TEXT NOT NULL,
    CHECK (amount_paise + tds_paise > 0)
);
CREATE INDEX idx_payments_invoice ON payments(invoice_id);
)SQL",
    // 9
    R"SQL(ALTER TABLE app_settings ADD COLUMN auto_backup INTEGER NOT NULL DEFAULT 1;
)SQL",
    // 10
    R"SQL(CREATE TABLE erpnext_config (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    base_url TEXT NOT NULL DEFAULT '',
    api_key TEXT NOT NULL DEFAULT '',
    api_secret TEXT NOT NULL DEFAULT '',
    extra_ca_pem TEXT NOT NULL DEFAULT '',
    company TEXT NOT NULL DEFAULT '',
    company_address TEXT NOT NULL DEFAULT '',
    naming_mode TEXT NOT NULL DEFAULT 'mirror' CHECK (naming_mode IN ('mirror', 'series')),
    naming_series TEXT NOT NULL DEFAULT '',
    income_account TEXT NOT NULL DEFAULT '',
    cost_center TEXT NOT NULL DEFAULT '',
    cgst_account TEXT NOT NULL DEFAULT '',
    sgst_account TEXT NOT NULL DEFAULT '',
    utgst_account TEXT NOT NULL DEFAULT '',
    igst_account TEXT NOT NULL DEFAULT '',
    tax_template_intra TEXT NOT NULL DEFAULT '',
    tax_template_inter TEXT NOT NULL DEFAULT '',
    payment_bank_account TEXT NOT NULL DEFAULT '',
    tds_account TEXT NOT NULL DEFAULT '',
    default_item_code TEXT NOT NULL DEFAULT '',
    uom_map TEXT NOT NULL DEFAULT '{"second":"Second","minute":"Minute","hour":"Hour","session":"Nos","unit":"Nos"}',
    customer_group TEXT NOT NULL DEFAULT '',
    territory TEXT NOT NULL DEFAULT '',
    selling_price_list TEXT NOT NULL DEFAULT '',
    submit_on_push INTEGER NOT NULL DEFAULT 0,
    attach_pdf INTEGER NOT NULL DEFAULT 1,
    auto_push_on_issue INTEGER NOT NULL DEFAULT 0,
    create_missing_customers INTEGER NOT NULL DEFAULT 1,
    last_detect_result TEXT NOT NULL DEFAULT '',
    updated_at TEXT
);
INSERT INTO erpnext_config (id) VALUES (1);
CREATE TABLE erpnext_sync (
    invoice_id INTEGER PRIMARY KEY REFERENCES invoices(id),
    remote_name TEXT NOT NULL DEFAULT '',
    remote_docstatus INTEGER NOT NULL DEFAULT 0,
    status TEXT NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'synced', 'error')),
    last_error TEXT NOT NULL DEFAULT '',
    payload_hash TEXT NOT NULL DEFAULT '',
    synced_at TEXT
);
ALTER TABLE clients ADD COLUMN erpnext_customer TEXT;
ALTER TABLE clients ADD COLUMN erpnext_address TEXT;
ALTER TABLE payments ADD COLUMN erpnext_payment_entry TEXT;
ALTER TABLE item_presets ADD COLUMN erpnext_item_code TEXT;
)SQL",
    // 11
    R"SQL(CREATE TABLE erpnext_sync_new (
    invoice_id INTEGER PRIMARY KEY REFERENCES invoices(id),
    remote_name TEXT NOT NULL DEFAULT '',
    remote_docstatus INTEGER NOT NULL DEFAULT 0,
    status TEXT NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'synced', 'error', 'conflict')),
    last_error TEXT NOT NULL DEFAULT '',
    payload_hash TEXT NOT NULL DEFAULT '',
    synced_at TEXT,
    attachment_sha256 TEXT NOT NULL DEFAULT ''
);
INSERT INTO erpnext_sync_new (invoice_id, remote_name, remote_docstatus, status, last_error, payload_hash, synced_at)
    SELECT invoice_id, remote_name, remote_docstatus, status, last_error, payload_hash, synced_at FROM erpnext_sync;
DROP TABLE erpnext_sync;
ALTER TABLE erpnext_sync_new RENAME TO erpnext_sync;
)SQL",
    // 12: the rebuild carries the AUTOINCREMENT counter across, so a deleted newest id is never handed out again.
    R"SQL(CREATE TABLE item_presets_new (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    description TEXT NOT NULL,
    hsn_sac TEXT NOT NULL DEFAULT '',
    mode TEXT NOT NULL DEFAULT 'fixed' CHECK (mode IN ('fixed', 'rate')),
    unit TEXT NOT NULL DEFAULT 'unit' CHECK (length(trim(unit)) BETWEEN 1 AND 12),
    rate_paise INTEGER NOT NULL DEFAULT 0 CHECK (rate_paise >= 0),
    sort_order INTEGER NOT NULL DEFAULT 0,
    created_at TEXT NOT NULL,
    erpnext_item_code TEXT
);
INSERT INTO item_presets_new (id, description, hsn_sac, mode, unit, rate_paise, sort_order, created_at, erpnext_item_code)
    SELECT id, description, hsn_sac, mode, unit, rate_paise, sort_order, created_at, erpnext_item_code FROM item_presets;
UPDATE sqlite_sequence SET seq = (SELECT seq FROM sqlite_sequence WHERE name = 'item_presets')
    WHERE name = 'item_presets_new' AND seq < (SELECT seq FROM sqlite_sequence WHERE name = 'item_presets');
INSERT INTO sqlite_sequence (name, seq)
    SELECT 'item_presets_new', seq FROM sqlite_sequence WHERE name = 'item_presets'
    AND NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'item_presets_new');
DROP TABLE item_presets;
ALTER TABLE item_presets_new RENAME TO item_presets;
)SQL",
};

}  // namespace

// Numbers count from 1, so migration_sql(1) reads element 0. at() checks the range: number 0
// becomes the largest size_t after the cast and throws std::out_of_range, as does a number above
// kSchemaVersion. The reference points into a constant that lives as long as the program, so
// callers may keep it without copying the text.
const std::string& migration_sql(int number) { return kMigrations.at(static_cast<std::size_t>(number - 1)); }

// The version is kept in the header of the SQLite database file and not in a table, so it can be
// read before any table exists. A new database reports 0, which makes run_migrations begin with
// migration 1.
int user_version(Connection& c) {
    return static_cast<int>(c.query_row("PRAGMA user_version", [](const Row& r) { return r.i64(0); }));
}

// Brings the database from its stored version up to target by running the batches in between, in
// ascending order, and then storing the new version, all within one transaction. From version 9
// with target 12, batches 10, 11 and 12 run and the version becomes 12; another call with the same
// target then returns at once. A target above kSchemaVersion makes migration_sql throw when the
// loop reaches the first number without a batch, before anything is committed.
void run_migrations(Connection& c, int target) {
    // Read once, before the transaction; it decides whether there is work at all and where the
    // loop starts.
    int current = user_version(c);
    // A database already at the target leaves here without a transaction, so repeating the call
    // writes nothing.
    if (current == target) return;
    // These batches can only lead to versions from 0 to kSchemaVersion. A higher number means
    // tables that no batch here describes, and a negative one would make the loop ask for a
    // migration that does not exist: from -1 it would start at 0. Both are refused before anything
    // is changed.
    if (current > kSchemaVersion || current < 0) {
        fail("Attempt to migrate a database with a migration number that is too high");
    }
    Transaction tx(c);
    // Starts one past the stored version, because that version's batch has already run. Repeating
    // a batch is not harmless: number 3, for example, would fail, since ADD COLUMN refuses a
    // column that already exists.
    for (int n = current + 1; n <= target; ++n) {
        // Batches 11 and 12 rebuild a table because SQLite cannot alter a CHECK constraint in
        // place. Such a rebuild must carry over more than the rows. If ids up to 9 were handed out
        // in item_presets and only those up to 7 remain, the copy sets the new table's counter to
        // 7; batch 12 then lifts it to 9, so the next preset gets 10. Its INSERT covers the case
        // where the copy left no counter row.
        const std::string& batch = migration_sql(n);
        try {
            // The statements of a batch run in the order written, and some depend on it. Batch 2
            // sets gst_registration to 'regular' for a vendor with a GSTIN before it sets
            // default_tax_type to 'none' for unregistered ones, and copies the vendor data into
            // the invoices' vendor_snapshot after that, so the snapshots hold the new registration
            // value. Batch 12 moves the id counter before dropping the old table, because SQLite
            // deletes a dropped table's row from sqlite_sequence.
            c.exec_batch(batch);
        } catch (const DbError& e) {
            // The message carries the full SQL of the batch followed by the database's own error,
            // which shows which migration failed. fail() leaves by an exception, so no later batch
            // runs and the commit is not reached.
            fail("Error executing migration '{}': {}", batch, e.what());
        }
    }
    c.exec_batch(fmt::format("PRAGMA user_version = {}", target));
    // Only this makes the batches and the version lasting. An exception from any step above skips
    // it, and the stored version then still names the last batch that was fully applied.
    tx.commit();
}

}  // namespace tovrin::db
