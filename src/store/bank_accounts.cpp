#include "store/bank_accounts.hpp"


namespace tovrin {

const char* const kBankSelect =
    "SELECT id, label, bank_name, account_name, account_no, branch, ifsc, is_default FROM bank_accounts";

BankAccount read_bank_row(const db::Row& row) {
    BankAccount b;
    b.id = row.i64(0);
    b.label = row.text(1);
    b.bank_name = row.text(2);
    b.account_name = row.text(3);
    b.account_no = row.text(4);
    b.branch = row.text(5);
    b.ifsc = row.text(6);
    b.is_default = row.i64(7) != 0;
    return b;
}

Json bank_to_json(const BankAccount& b) {
    Json j = Json::object();
    j["id"] = b.id ? Json(*b.id) : Json(nullptr);
    j["label"] = b.label;
    j["bankName"] = b.bank_name;
    j["accountName"] = b.account_name;
    j["accountNo"] = b.account_no;
    j["branch"] = b.branch;
    j["ifsc"] = b.ifsc;
    j["isDefault"] = b.is_default;
    return j;
}

namespace {
std::string text_field(const RecordReader& r, std::string_view key) {
    const Json* v = r.find(key);
    return v ? json_as_text(*v, key) : std::string();
}
}  // namespace

BankAccount bank_from_json(const Json& v) {
    RecordReader r(v, "BankAccount");
    BankAccount b;
    b.id = r.opt_i64("id");
    b.label = text_field(r, "label");
    b.bank_name = text_field(r, "bankName");
    b.account_name = text_field(r, "accountName");
    b.account_no = text_field(r, "accountNo");
    b.branch = text_field(r, "branch");
    b.ifsc = text_field(r, "ifsc");
    if (const Json* d = r.find("isDefault")) b.is_default = json_as_bool(*d, "isDefault");
    return b;
}

std::optional<BankAccount> load_bank(db::Connection& c, std::int64_t id) {
    return c.query_opt(std::string(kBankSelect) + " WHERE id = ?1", read_bank_row, id);
}

BankAccount save_bank_locked(db::Connection& c, const BankAccount& b) {
    db::Transaction tx(c);
    std::int64_t id = 0;
    if (!b.id) {
        c.execute("INSERT INTO bank_accounts (label, bank_name, account_name, account_no, branch, ifsc, is_default) "
                  "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
                  b.label, b.bank_name, b.account_name, b.account_no, b.branch, b.ifsc, b.is_default);
        id = c.last_insert_rowid();
    } else {
        id = *b.id;
        std::int64_t changed =
            c.execute("UPDATE bank_accounts SET label=?1, bank_name=?2, account_name=?3, account_no=?4, branch=?5, "
                      "ifsc=?6, is_default=?7 WHERE id=?8",
                      b.label, b.bank_name, b.account_name, b.account_no, b.branch, b.ifsc, b.is_default, id);
        // An id no row has must not move the default anywhere: stop before touching it.
        if (changed != 1) throw db::DbError("Query returned no rows");
    }
    if (b.is_default) {
        c.execute("UPDATE bank_accounts SET is_default = 0 WHERE id <> ?1", id);
        c.execute("UPDATE app_settings SET default_bank_id = ?1 WHERE id = 1", id);
    }
    BankAccount stored = c.query_row(std::string(kBankSelect) + " WHERE id = ?1", read_bank_row, id);
    tx.commit();
    return stored;
}

void delete_bank_locked(db::Connection& c, std::int64_t id) {
    db::Transaction tx(c, "BEGIN DEFERRED");
    bool flagged = c.query_opt("SELECT is_default FROM bank_accounts WHERE id = ?1",
                               [](const db::Row& r) { return r.i64(0) != 0; }, id)
                       .value_or(false);
    std::int64_t settings_default =
        c.query_opt("SELECT default_bank_id FROM app_settings WHERE id = 1",
                    [](const db::Row& r) { return r.opt_i64(0).value_or(0); })
            .value_or(0);
    bool was_default = flagged || settings_default == id;
    c.execute("DELETE FROM bank_accounts WHERE id = ?1", id);
    if (was_default) {
        std::optional<std::int64_t> oldest =
            c.query_row("SELECT MIN(id) FROM bank_accounts", [](const db::Row& r) { return r.opt_i64(0); });
        c.execute("UPDATE bank_accounts SET is_default = 0");
        if (oldest) c.execute("UPDATE bank_accounts SET is_default = 1 WHERE id = ?1", *oldest);
        c.execute("UPDATE app_settings SET default_bank_id = ?1 WHERE id = 1", oldest);
    }
    tx.commit();
}

}  // namespace tovrin
