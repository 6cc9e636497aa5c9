// The commands of clients, item presets and bank accounts: list_*, save_*, delete_*.
#include "commands/records/record_commands.hpp"

#include "store/bank_accounts.hpp"
#include "store/clients.hpp"
#include "store/item_presets.hpp"

namespace tovrin {

namespace {

const bool kRegistered = [] {
    register_record_commands<Client>(
        {kClientTable, "list_clients", "save_client", "delete_client", "client", save_client});
    register_record_commands<ItemPreset>(
        {kPresetTable, "list_item_presets", "save_item_preset", "delete_item_preset", "preset", save_preset});
    register_record_commands<BankAccount>(
        {kBankTable, "list_banks", "save_bank", "delete_bank", "bank", save_bank, delete_bank});
    return true;
}();

}  // namespace

}  // namespace tovrin
