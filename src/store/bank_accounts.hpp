#pragma once
// Bank accounts: the BankAccount record (also the bank snapshot frozen on an issued invoice)
// and the rules that keep the default account in step with the settings record.
#include <cstdint>
#include <optional>
#include <string>

#include "db/sqlite.hpp"
#include "util/strict_json.hpp"

namespace tovrin {

struct BankAccount {
    std::optional<std::int64_t> id;  // null: not stored yet
    std::string label;
    std::string bank_name;
    std::string account_name;
    std::string account_no;
    std::string branch;
    std::string ifsc;
    bool is_default = false;
};

// "SELECT id, label, bank_name, account_name, account_no, branch, ifsc, is_default FROM bank_accounts"
extern const char* const kBankSelect;

BankAccount read_bank_row(const db::Row& row);

// Eight keys in record order, compact; the same object is the invoice's bank snapshot.
Json bank_to_json(const BankAccount& b);

// The `bank` argument: every key may be absent; strict types; nothing trimmed.
BankAccount bank_from_json(const Json& v);

// One account by id on a connection whose lock the caller holds, or nothing.
std::optional<BankAccount> load_bank(db::Connection& c, std::int64_t id);

// The commands' work on a locked connection, each in one transaction (tests call them directly).
BankAccount save_bank_locked(db::Connection& c, const BankAccount& b);
void delete_bank_locked(db::Connection& c, std::int64_t id);

}  // namespace tovrin
