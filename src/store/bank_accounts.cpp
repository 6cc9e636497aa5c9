/*
 * Saves and deletes bank accounts while keeping two marks of the default in step: the is_default
 * flag on the account rows and default_bank_id in the settings row with id 1. Each operation does
 * its reads and writes inside one transaction, so both marks change together. The field list
 * drives the SQL and the JSON through the shared record templates.
 */
#include "store/bank_accounts.hpp"


namespace tovrin {

namespace {
using F = RecordField<BankAccount>;
constexpr F kBankFields[] = {
    {"label", "label", &BankAccount::label},
    {"bankName", "bank_name", &BankAccount::bank_name},
    {"accountName", "account_name", &BankAccount::account_name},
    {"accountNo", "account_no", &BankAccount::account_no},
    {"branch", "branch", &BankAccount::branch},
    {"ifsc", "ifsc", &BankAccount::ifsc},
    {"isDefault", "is_default", &BankAccount::is_default},
};
}  // namespace

// An update of an id no row has fails like any read of a missing row.
constinit const RecordTable<BankAccount> kBankTable{
    "bank_accounts", "BankAccount", kBankFields, "is_default DESC, id ASC", "Query returned no rows",
};

Json bank_to_json(const BankAccount& b) { return record_to_json(kBankTable, b); }

BankAccount save_bank(db::Connection& c, const BankAccount& b) {
    db::Transaction tx(c);
    // An id no row has fails here, before the default moves anywhere.
    std::int64_t id = write_record(c, kBankTable, b);
    // This follows the write because a new account has no id until its insert; `id <> ?1` spares
    // the row just flagged.
    if (b.is_default) {
        c.execute("UPDATE bank_accounts SET is_default = 0 WHERE id <> ?1", id);
        c.execute("UPDATE app_settings SET default_bank_id = ?1 WHERE id = 1", id);
    }
    BankAccount stored = read_record(c, kBankTable, id);
    tx.commit();
    return stored;
}

void delete_bank(db::Connection& c, std::int64_t id) {
    db::Transaction tx(c, "BEGIN DEFERRED");
    bool flagged = c.query_opt("SELECT is_default FROM bank_accounts WHERE id = ?1",
                               [](const db::Row& r) { return r.i64(0) != 0; }, id)
                       .value_or(false);
    // A null default_bank_id and an absent settings row both read as 0.
    std::int64_t settings_default =
        c.query_opt("SELECT default_bank_id FROM app_settings WHERE id = 1",
                    [](const db::Row& r) { return r.opt_i64(0).value_or(0); })
            .value_or(0);
    // Either mark is enough. Both are read before the DELETE, which takes the row's flag with it.
    bool was_default = flagged || settings_default == id;
    c.execute("DELETE FROM bank_accounts WHERE id = ?1", id);
    if (was_default) {
        // MIN over an empty table still yields one row, holding null, so `oldest` is then empty.
        // With ids 3 and 5 left, 3 becomes the default.
        std::optional<std::int64_t> oldest =
            c.query_row("SELECT MIN(id) FROM bank_accounts", [](const db::Row& r) { return r.opt_i64(0); });
        c.execute("UPDATE bank_accounts SET is_default = 0");
        if (oldest) c.execute("UPDATE bank_accounts SET is_default = 1 WHERE id = ?1", *oldest);
        c.execute("UPDATE app_settings SET default_bank_id = ?1 WHERE id = 1", oldest);
    }
    tx.commit();
}

}  // namespace tovrin
