/*
 * Turns an invoice input into stored rows within one transaction. The settings and the active
 * series are read first, then the input is checked against them, and tax type, totals and
 * snapshots are worked out before the first write. The writes follow in a fixed order: a new
 * client if wanted, the invoice, its lines, the series counter and the draft. Previewing a number
 * and issuing one share the same series query and formatter, so both start from the same counter.
 */
#include "invoicing/issue.hpp"

#include <cmath>
#include <optional>

#include <fmt/format.h>

#include "assets/asset_store.hpp"
#include "store/bank_accounts.hpp"
#include "store/clients.hpp"
#include "invoicing/invoice_record.hpp"
#include "store/series.hpp"
#include "store/settings_record.hpp"
#include "gst/amount_in_words.hpp"
#include "gst/gst_rules.hpp"
#include "gst/invoice_arithmetic.hpp"
#include "gst/money.hpp"
#include "gst/units.hpp"
#include "util/clock.hpp"
#include "util/text.hpp"

namespace tovrin::invoice {

namespace {

// If several series are marked active, the one with the highest id is used.
constexpr const char* kActiveSeriesQuery =
    "SELECT id, prefix, padding, next_number FROM invoice_series WHERE is_active = 1 ORDER BY id DESC LIMIT 1";

struct ActiveSeries {
    std::int64_t id = 0;
    std::string prefix;
    std::int64_t padding = 0;
    std::int64_t next_number = 0;
};

// Fails with kNoActiveSeries when no series is active, so callers always get a usable row id.
ActiveSeries read_active_series(db::Connection& c) {
    auto s = c.query_opt(kActiveSeriesQuery, [](const db::Row& r) {
        return ActiveSeries{r.i64(0), r.text(1), r.i64(2), r.i64(3)};
    });
    if (!s) throw AppError(kNoActiveSeries);
    return *s;
}

// The trimmed text must be a real calendar date written "%Y-%m-%d".
void check_date_field(std::string_view label, std::string_view text) {
    if (!is_calendar_date(trim(text))) fail("{} must be a date like 2026-04-01", label);
}

// The supplier as printed on this invoice, frozen with sorted keys.
std::string vendor_snapshot(const Settings& s) {
    // A missing path is written as null, which stays distinct from an empty text.
    auto path = [](const std::optional<std::string>& p) { return p ? SortedJson(*p) : SortedJson(nullptr); };
    SortedJson j = SortedJson::object();
    j["gstRegistration"] = s.gst_registration;
    j["logoIncludesName"] = s.logo_includes_name;
    j["logoKnockoutPath"] = path(s.logo_knockout_path);
    j["logoMeta"] = s.logo_meta;
    j["logoPath"] = path(s.logo_path);
    j["signatoryDesignation"] = s.signatory_designation;
    j["signatoryName"] = s.signatory_name;
    j["signaturePath"] = path(s.signature_path);
    j["vendorAddress"] = s.vendor_address;
    j["vendorEmail"] = s.vendor_email;
    // An unregistered supplier gets an empty GSTIN in the snapshot even if the settings still hold
    // one.
    j["vendorGstin"] = s.gst_registration == "unregistered" ? std::string() : trim(s.vendor_gstin);
    j["vendorName"] = s.vendor_name;
    j["vendorPan"] = s.vendor_pan;
    j["vendorPhone"] = s.vendor_phone;
    j["vendorStateCode"] = s.vendor_state_code;
    return to_json_text(j);
}

// The parameters are named because the list is long and positions would be easy to mix up. :now
// appears twice, so one bind fills both created_at and updated_at. The status and snapshot_origin
// are fixed texts, not parameters.
constexpr const char* kInsertInvoice =
    "INSERT INTO invoices (number, series_id, invoice_date, due_date, client_id, client_name, client_address, "
    "client_gstin, po_number, place_of_supply_state_code, subtotal, discount, tax_type, tax_rate, cgst_amount, "
    "sgst_amount, igst_amount, total, amount_in_words, bank_account_id, bank_snapshot, signature_path, notes, status, "
    "doc_type, reverse_charge, vendor_snapshot, render_prefs, snapshot_origin, created_at, updated_at) VALUES ("
    ":number, :series_id, :invoice_date, :due_date, :client_id, :client_name, :client_address, :client_gstin, "
    ":po_number, :place_of_supply, :subtotal, :discount, :tax_type, :tax_rate, :cgst, :sgst, :igst, :total, :words, "
    ":bank_account_id, :bank_snapshot, :signature_path, :notes, 'issued', :doc_type, :reverse_charge, "
    ":vendor_snapshot, :render_prefs, 'issued', :now, :now)";

// Binds a value to a named parameter of the statement.
template <typename T>
void bind_named(db::Statement& st, const char* name, const T& value) {
    // SQLite matches the name with its leading colon and answers 0 for a name the statement lacks;
    // parameter numbers start at 1, so 0 can only mean a misspelt name.
    const int index = sqlite3_bind_parameter_index(st.raw(), name);
    if (index == 0) throw db::DbError(fmt::format("unknown statement parameter {}", name));
    st.bind(index, value);
}

}  // namespace

// Formats the current counter without the prefix and length checks that issue_invoice makes, so a
// number shown here can still be refused at issue.
std::string peek_next_invoice_number(db::Connection& c) {
    const ActiveSeries s = read_active_series(c);
    return format_invoice_number(s.prefix, s.padding, s.next_number);
}

// Any throw before the commit at the end abandons the transaction. Checks run before the writes
// where they can, and the ones left to the database, such as a number already in use, surface at
// the insert.
Json issue_invoice(db::Connection& c, const std::filesystem::path& data_dir, const gst::InvoiceInput& in,
                   const Json& render_prefs) {
    // A deferred transaction takes SQLite's write lock only at the first write, so the checks
    // below run as plain reads.
    db::Transaction tx(c, "BEGIN DEFERRED");

    const Settings settings = load_settings(c);

    const ActiveSeries series = read_active_series(c);
    // The optional holds the reason for a refusal; empty means the prefix and padding are
    // accepted.
    if (auto e = validate_series_prefix(series.prefix, series.padding)) {
        fail("The active invoice series cannot be used: {}. Start a new series.", *e);
    }
    const std::string number = format_invoice_number(series.prefix, series.padding, series.next_number);
    // The length is checked on the finished number, since a growing counter can outgrow its
    // padding: with padding 3, 999 is followed by the four digits of 1000. size() counts bytes.
    if (static_cast<std::int64_t>(number.size()) > kMaxInvoiceNumberLength) {
        fail("Invoice number {} is longer than {} characters. Start a new series.", number, kMaxInvoiceNumberLength);
    }

    if (auto e = gst::check_supplier_gst({settings.vendor_state_code, settings.gst_registration, settings.vendor_gstin,
                                          settings.vendor_pan})) {
        throw AppError(*e);
    }

    check_date_field("Invoice date", in.invoice_date);
    // The due date may be left blank, and is then stored as empty text; the invoice date may not,
    // because blank text is no calendar date.
    if (!is_blank(in.due_date)) check_date_field("Due date", in.due_date);

    if (auto e = gst::check_line_items(in.items)) throw AppError(*e);

    // The normalized GSTIN is what gets validated, stored on the invoice and given to a new
    // client. An empty one is accepted, as a client need not have one.
    const std::string client_gstin = gst::normalize_gstin(in.client_gstin);
    if (!client_gstin.empty()) {
        if (auto e = gst::validate_gstin(client_gstin)) fail("Client GSTIN: {}", *e);
    }

    const std::string place_of_supply = trim(in.place_of_supply_state_code);
    if (!place_of_supply.empty() && !gst::is_known_state_code(place_of_supply)) {
        fail("Place of supply \"{}\" is not a valid GST state code", place_of_supply);
    }

    // The saved client the invoice names decides by its category; a client id no row has names none.
    std::string client_category;
    if (in.client_id) {
        if (std::optional<Client> client = load_record(c, kClientTable, *in.client_id)) {
            client_category = client->gst_category;
        }
    }
    const gst::Supply supply{settings.gst_registration, settings.vendor_state_code, place_of_supply, client_category};
    // The tax type sent with the input is only checked against the supply; the type used from here
    // on is the one derived from the supply, so the stored name and the totals rest on the same
    // rule.
    if (auto e = gst::check_tax_type(in.tax_type, supply)) throw AppError(*e);
    const gst::TaxType tax_type = gst::expected_tax_type(supply);
    const std::string_view tax_type_name = gst::tax_type_name(tax_type);

    // Without tax the rate sent is ignored and 0 is stored, so a leftover rate in the input causes
    // no refusal.
    double tax_rate = 0;
    if (tax_type != gst::TaxType::None) {
        // The isfinite test is needed for NaN, which compares false against both bounds and would
        // otherwise pass.
        if (!std::isfinite(in.tax_rate) || in.tax_rate < 0 || in.tax_rate > 100) {
            throw AppError("Tax rate must be between 0 and 100");
        }
        tax_rate = in.tax_rate;
    }
    // One percent is 100 basis points, so a rate of 18 becomes 1800 and the tax is computed from
    // an integer.
    const std::int64_t rate_bp = gst::percent_to_basis_points(tax_rate);

    // Filled in only after the tax check, which has to see the place as entered. A taxed invoice
    // with no place of supply is stored with the supplier's own state; an untaxed one keeps it
    // empty.
    std::string stored_place = place_of_supply;
    if (stored_place.empty() && tax_type != gst::TaxType::None) stored_place = settings.vendor_state_code;

    // The amounts are computed here from the lines, discount and rate. The words below are made
    // from the same total that is stored, so figure and text agree.
    const gst::InvoiceTotals totals =
        gst::invoice_totals(in.items, gst::rupees_to_paise(in.discount), tax_type, rate_bp);
    const std::string words = gst::amount_in_words(totals.total);

    const std::string supplier_snapshot = vendor_snapshot(settings);

    std::string bank_snapshot;
    // Unlike an unknown client id, which merely gives no category, an unknown bank account id
    // stops the issue, since there would be no details to freeze.
    if (in.bank_account_id) {
        std::optional<BankAccount> bank = load_record(c, kBankTable, *in.bank_account_id);
        if (!bank) throw AppError("The selected bank account no longer exists");
        bank_snapshot = to_json_text(bank_to_json(*bank));
    }

    std::optional<std::string> signature_path;
    // A missing or blank path leaves the optional empty, which is stored as NULL.
    if (in.signature_path && !is_blank(*in.signature_path)) {
        try {
            signature_path = portable_asset_path(data_dir, trim(*in.signature_path));
        } catch (const AppError& e) {
            fail("Signature image: {}", e.what());
        }
    }

    const std::string prefs_snapshot = to_json_text(SortedJson(render_prefs));
    const std::string now = stored_time_now();

    // A new client is saved only when none was chosen, saving was asked for and the name is not
    // blank. Its category follows from the GSTIN alone, and it plays no part in the tax decision
    // above, which was made with an empty category.
    std::optional<std::int64_t> client_id = in.client_id;
    if (!client_id && in.save_client && !is_blank(in.client_name)) {
        c.execute(
            "INSERT INTO clients (name, address, gstin, state_code, po_number, created_at, gst_category) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
            in.client_name, in.client_address, client_gstin, stored_place, in.po_number, now,
            client_gstin.empty() ? "unregistered" : "registered_regular");
        // Must be read before the invoice insert, which replaces the connection's last row id.
        client_id = c.last_insert_rowid();
    }

    {
        db::Statement st = c.prepare(kInsertInvoice);
        bind_named(st, ":number", number);
        bind_named(st, ":series_id", series.id);
        bind_named(st, ":invoice_date", trim(in.invoice_date));
        bind_named(st, ":due_date", trim(in.due_date));
        bind_named(st, ":client_id", client_id);
        bind_named(st, ":client_name", in.client_name);
        bind_named(st, ":client_address", in.client_address);
        bind_named(st, ":client_gstin", client_gstin);
        bind_named(st, ":po_number", in.po_number);
        bind_named(st, ":place_of_supply", stored_place);
        bind_named(st, ":subtotal", gst::paise_to_rupees(totals.subtotal));
        bind_named(st, ":discount", gst::paise_to_rupees(totals.discount));
        bind_named(st, ":tax_type", tax_type_name);
        bind_named(st, ":tax_rate", tax_rate);
        bind_named(st, ":cgst", gst::paise_to_rupees(totals.cgst));
        bind_named(st, ":sgst", gst::paise_to_rupees(totals.sgst));
        bind_named(st, ":igst", gst::paise_to_rupees(totals.igst));
        bind_named(st, ":total", gst::paise_to_rupees(totals.total));
        bind_named(st, ":words", words);
        bind_named(st, ":bank_account_id", in.bank_account_id);
        bind_named(st, ":bank_snapshot", bank_snapshot);
        bind_named(st, ":signature_path", signature_path);
        bind_named(st, ":notes", in.notes);
        // An unregistered supplier issues a plain invoice, any other registration value a tax
        // invoice.
        bind_named(st, ":doc_type", settings.gst_registration == "unregistered" ? "invoice" : "tax_invoice");
        bind_named(st, ":reverse_charge", in.reverse_charge);
        bind_named(st, ":vendor_snapshot", supplier_snapshot);
        bind_named(st, ":render_prefs", prefs_snapshot);
        bind_named(st, ":now", now);
        try {
            while (st.step()) {
            }
        } catch (const db::DbError& e) {
            // SQLite names the broken constraint in its message, so a taken number is recognised
            // by that word and reported in plain terms; other database errors pass on unchanged.
            if (std::string_view(e.what()).find("UNIQUE") != std::string_view::npos) {
                fail("Invoice number {} already exists. Start a new series or fix the counter.", number);
            }
            throw;
        }
    }
    // Read before the lines are inserted, as each line insert changes the last row id.
    const std::int64_t invoice_id = c.last_insert_rowid();

    {
        db::Statement st = c.prepare(
            "INSERT INTO invoice_items (invoice_id, description, mode, rate, unit, quantity, amount, sort_order, hsn_sac) "
            "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
        std::int64_t index = 0;
        for (const gst::InvoiceItem& line : in.items) {
            // One prepared statement serves all lines; SQLite refuses new bindings on a statement
            // that has been stepped until it is reset.
            st.reset();
            st.bind_all(invoice_id, line.description, line.mode, line.rate, gst::item_unit_for_storage(line.mode, line.unit),
                        line.quantity, gst::paise_to_rupees(gst::line_amount_paise(line)), index++, trim(line.hsn_sac));
            while (st.step()) {
            }
        }
    }

    // The counter moves in the same transaction as the invoice: issuing number 7 leaves 8, and a
    // rollback leaves 7.
    c.execute("UPDATE invoice_series SET next_number = next_number + 1 WHERE id = ?1", series.id);
    if (in.draft_id) c.execute("DELETE FROM invoice_drafts WHERE id = ?1", *in.draft_id);

    // Read the stored invoice back before committing: an error answer then always means that
    // nothing was issued, so the editor can never issue the same invoice twice.
    Json issued = load_invoice(c, invoice_id);
    tx.commit();
    return issued;
}

}  // namespace tovrin::invoice
