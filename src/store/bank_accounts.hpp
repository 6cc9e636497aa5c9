#pragma once
// Bank accounts: the BankAccount record (also the bank snapshot frozen on an issued invoice)
// and the rules that keep the default account in step with the settings record.
#include <cstdint>
#include <optional>
#include <string>

#include "store/record_table.hpp"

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

// The `bank_accounts` table. In JSON every key may be absent; nothing is trimmed. The list puts
// the default account first, then the others in the order they were added.
extern const RecordTable<BankAccount> kBankTable;

// Eight keys in record order, compact; the same object is the invoice's bank snapshot.
Json bank_to_json(const BankAccount& b);

// The commands' work, each in one transaction. Saving an account as the default clears the flag
// on the others and names it in the settings; deleting the default makes the oldest remaining
// account the default (or none).
BankAccount save_bank(db::Connection& c, const BankAccount& b);
void delete_bank(db::Connection& c, std::int64_t id);

}  // namespace tovrin
