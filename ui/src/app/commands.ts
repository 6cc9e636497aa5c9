// The command table as the page knows it: every command name of the core, in the table's
// order, with its argument keys (raw-body commands list their headers instead, and send no
// keys). The API object is built from this one list, and a test checks it against the core's
// table, so that names and keys cannot drift apart.

export interface CommandSpec {
  readonly name: string;
  readonly keys: readonly string[];
  /** Raw-body commands: the request headers they read. */
  readonly headers?: readonly string[];
  /** Commands the page's API object does not carry (called through invoke only). */
  readonly internal?: boolean;
}

export const COMMANDS: readonly CommandSpec[] = [
  { name: 'get_settings', keys: [] },
  { name: 'save_settings', keys: ['settings'] },
  { name: 'list_banks', keys: [] },
  { name: 'save_bank', keys: ['bank'] },
  { name: 'delete_bank', keys: ['id'] },
  { name: 'get_active_series', keys: [] },
  { name: 'list_series', keys: [] },
  { name: 'start_new_series', keys: ['prefix', 'padding'] },
  { name: 'restart_app', keys: [] },
  { name: 'reset_all_data', keys: [] },
  { name: 'selftest_config', keys: [], internal: true },
  { name: 'selftest_report', keys: ['json', 'ok'], internal: true },
  { name: 'list_clients', keys: [] },
  { name: 'save_client', keys: ['client'] },
  { name: 'delete_client', keys: ['id'] },
  { name: 'list_item_presets', keys: [] },
  { name: 'save_item_preset', keys: ['preset'] },
  { name: 'delete_item_preset', keys: ['id'] },
  { name: 'peek_next_invoice_number', keys: [] },
  { name: 'issue_invoice', keys: ['input', 'renderPrefs'] },
  { name: 'get_invoice', keys: ['id'] },
  { name: 'cancel_invoice', keys: ['id', 'reason'] },
  { name: 'save_draft', keys: ['id', 'payload'] },
  { name: 'list_drafts', keys: [] },
  { name: 'get_draft', keys: ['id'] },
  { name: 'delete_draft', keys: ['id'] },
  { name: 'record_payment', keys: ['input'] },
  { name: 'list_payments', keys: ['invoiceId'] },
  { name: 'delete_payment', keys: ['id'] },
  { name: 'list_invoices', keys: [] },
  { name: 'list_invoice_ledger', keys: [] },
  { name: 'archive_pdf', keys: [], headers: ['x-invoice-id', 'x-fingerprint'] },
  { name: 'read_archive', keys: ['invoiceId'] },
  { name: 'archive_status', keys: ['invoiceId'] },
  { name: 'inspect_font', keys: [], headers: [] },
  { name: 'import_font', keys: [], headers: ['x-file-name', 'x-face', 'x-weight', 'x-style', 'x-licence-ack'] },
  { name: 'list_user_fonts', keys: ['includeHidden'] },
  { name: 'get_user_font_bytes', keys: ['sha256'] },
  { name: 'remove_user_font', keys: ['id'] },
  { name: 'read_asset_data_uri', keys: ['path'] },
  { name: 'import_logo', keys: ['sourcePath'] },
  { name: 'save_logo_bytes', keys: ['fileName', 'dataBase64'] },
  { name: 'ensure_logo_derived', keys: [] },
  { name: 'remove_logo', keys: [] },
  { name: 'import_asset', keys: ['sourcePath', 'kind'] },
  { name: 'save_asset_bytes', keys: ['kind', 'fileName', 'dataBase64'] },
  { name: 'remove_asset', keys: ['path'] },
  { name: 'write_export_file', keys: [], headers: ['x-path'] },
  { name: 'get_last_export_dir', keys: [] },
  { name: 'reveal_in_folder', keys: ['path'] },
  { name: 'open_file', keys: ['path'] },
  { name: 'create_backup', keys: ['dest'] },
  { name: 'restore_backup', keys: ['path'] },
  { name: 'cancel_pending_restore', keys: [] },
  { name: 'get_backup_status', keys: [] },
  { name: 'set_auto_backup', keys: ['enabled'] },
  { name: 'erpnext_get_config', keys: [] },
  { name: 'erpnext_save_config', keys: ['config'] },
  { name: 'erpnext_test_connection', keys: ['config'] },
  { name: 'erpnext_load_options', keys: ['config'] },
  { name: 'erpnext_push_invoice', keys: ['id', 'submit'] },
  { name: 'erpnext_push_invoices', keys: ['ids', 'submit'] },
  { name: 'erpnext_push_payment', keys: ['paymentId'] },
  { name: 'erpnext_sync_status', keys: ['id'] },
  { name: 'erpnext_sync_statuses', keys: [] },
  { name: 'erpnext_open_url', keys: ['id'] },
];

/** get_settings -> getSettings */
export function methodName(command: string): string {
  return command.replace(/_([a-z0-9])/g, (_, c: string) => c.toUpperCase());
}
