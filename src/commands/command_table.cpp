/*
 * Holds the fixed list of commands and finds a row by its name. The dispatcher needs a row here as
 * well as a registered body, so a command added in only one of the two places answers as not
 * found. From the row it takes the mode, which picks the calling thread or the async pool, and the
 * flag that decides whether the state is handed over. It does not act on the lock column: the
 * bodies take the lock themselves through the state's db, so a row and its body have to be kept in
 * step by hand.
 */
#include "commands/command_layer.hpp"

namespace tovrin {

namespace {
// Short names keep each row on one line, in the order name, mode, lock, receives_state.
constexpr auto S = CommandMode::Sync;
constexpr auto A = CommandMode::Async;
constexpr auto W = LockKind::W;
constexpr auto W2 = LockKind::W2;
constexpr auto P = LockKind::P;
constexpr auto N = LockKind::None;
}  // namespace

const std::vector<CommandInfo>& command_table() {
    // Built on the first call and never changed afterwards. Contexts and queued tasks keep
    // references and pointers to its rows, so the rows must not move while the program runs.
    static const std::vector<CommandInfo> table = {
        {"get_settings", S, W, true},
        {"save_settings", S, W2, true},
        {"list_banks", S, W, true},
        {"save_bank", S, W, true},
        {"delete_bank", S, W, true},
        {"get_active_series", S, W, true},
        {"list_series", S, W, true},
        {"start_new_series", S, W, true},
        {"restart_app", S, N, false},
        {"reset_all_data", S, N, true},
        {"selftest_config", S, N, false},
        {"selftest_report", S, N, false},
        {"list_clients", S, W, true},
        {"save_client", S, W, true},
        {"delete_client", S, W, true},
        {"list_item_presets", S, W, true},
        {"save_item_preset", S, W, true},
        {"delete_item_preset", S, W, true},
        {"peek_next_invoice_number", S, W, true},
        {"issue_invoice", S, W, true},
        {"get_invoice", S, W, true},
        {"cancel_invoice", S, W, true},
        {"save_draft", S, W, true},
        {"list_drafts", S, W, true},
        {"get_draft", S, W, true},
        {"delete_draft", S, W, true},
        {"record_payment", S, W, true},
        {"list_payments", S, W, true},
        {"delete_payment", S, W, true},
        {"list_invoices", S, W, true},
        {"list_invoice_ledger", S, W, true},
        {"archive_pdf", A, W, true},
        {"read_archive", A, W, true},
        {"archive_status", A, W, true},
        {"inspect_font", A, N, false},
        {"import_font", A, W, true},
        {"list_user_fonts", A, W, true},
        {"get_user_font_bytes", A, W, true},
        {"remove_user_font", A, W, true},
        {"read_asset_data_uri", S, N, true},
        {"import_logo", S, N, true},
        {"save_logo_bytes", S, N, true},
        {"ensure_logo_derived", S, W, true},
        {"remove_logo", S, W, true},
        {"import_asset", S, N, true},
        {"save_asset_bytes", S, N, true},
        {"remove_asset", S, N, true},
        {"write_export_file", A, W, true},
        {"get_last_export_dir", S, W, true},
        {"reveal_in_folder", S, N, false},
        {"open_file", S, N, false},
        {"create_backup", A, N, true},
        {"restore_backup", A, N, true},
        {"cancel_pending_restore", S, N, true},
        {"get_backup_status", S, W, true},
        {"set_auto_backup", S, W, true},
        {"erpnext_get_config", S, W, true},
        {"erpnext_save_config", S, W, true},
        {"erpnext_test_connection", A, P, true},
        {"erpnext_load_options", A, P, true},
        {"erpnext_push_invoice", A, P, true},
        {"erpnext_push_invoices", A, P, true},
        {"erpnext_push_payment", A, P, true},
        {"erpnext_sync_status", S, W, true},
        {"erpnext_sync_statuses", S, W, true},
        {"erpnext_open_url", S, W, true},
    };
    return table;
}

// Compares names exactly, so "Get_Invoice" does not find "get_invoice". The pointer leads into the
// static table and needs no freeing; an unknown name gives nullptr.
const CommandInfo* find_command(std::string_view name) {
    for (const auto& c : command_table()) {
        if (c.name == name) return &c;
    }
    return nullptr;
}

}  // namespace tovrin
