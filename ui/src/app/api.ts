// The API object: one method per command the screens use (64), named by the camelCase form of
// the command name, sending its positional parameters under the command's keys. Built from
// the one command list in commands.ts; the few methods with raw bodies, headers or byte
// answers are written out below.
import { invoke } from './bridge';
import { COMMANDS, methodName } from './commands';
import type {
  ArchiveStatus,
  BackupResult,
  BackupStatus,
  BankAccount,
  BankAccountInput,
  Client,
  ClientInput,
  Draft,
  DraftListRow,
  ErpnextConfig,
  ErpnextConfigInput,
  ErpnextConnectionResult,
  ErpnextInvoicePushResult,
  ErpnextOptions,
  ErpnextPaymentPushResult,
  ErpnextSyncStatus,
  FontInfo,
  FontRemoval,
  ImportFontOptions,
  Invoice,
  InvoiceInput,
  InvoiceLedgerRow,
  InvoiceListRow,
  ItemPreset,
  ItemPresetInput,
  LogoPaths,
  Series,
  Settings,
  RenderPrefs,
  Payment,
  PaymentInput,
  PendingRestore,
  UserFont,
} from './records';
import { notifySettingsChanged } from './settingsChanges';

/* eslint-disable @typescript-eslint/no-explicit-any */

export interface TovrinApi {
  getSettings(): Promise<Settings>;
  saveSettings(settings: Settings): Promise<Settings>;
  listBanks(): Promise<BankAccount[]>;
  saveBank(bank: BankAccountInput): Promise<BankAccount>;
  deleteBank(id: number): Promise<null>;
  getActiveSeries(): Promise<Series | null>;
  listSeries(): Promise<Series[]>;
  startNewSeries(prefix: string, padding: number): Promise<Series>;
  listClients(): Promise<Client[]>;
  saveClient(client: ClientInput): Promise<Client>;
  deleteClient(id: number): Promise<null>;
  listItemPresets(): Promise<ItemPreset[]>;
  saveItemPreset(preset: ItemPresetInput): Promise<ItemPreset>;
  deleteItemPreset(id: number): Promise<null>;
  peekNextInvoiceNumber(): Promise<string>;
  issueInvoice(input: InvoiceInput, renderPrefs: RenderPrefs): Promise<Invoice>;
  cancelInvoice(id: number, reason: string): Promise<Invoice>;
  listInvoices(): Promise<InvoiceListRow[]>;
  listInvoiceLedger(): Promise<InvoiceLedgerRow[]>;
  getInvoice(id: number): Promise<Invoice>;
  recordPayment(input: PaymentInput): Promise<Payment>;
  listPayments(invoiceId: number): Promise<Payment[]>;
  deletePayment(id: number): Promise<null>;
  saveDraft(id: number | null, payload: Draft): Promise<number>;
  listDrafts(): Promise<DraftListRow[]>;
  getDraft(id: number): Promise<Draft>;
  deleteDraft(id: number): Promise<null>;
  importAsset(sourcePath: string, kind: string): Promise<string>;
  saveAssetBytes(kind: string, fileName: string, dataBase64: string): Promise<string>;
  importLogo(sourcePath: string): Promise<LogoPaths>;
  saveLogoBytes(fileName: string, dataBase64: string): Promise<LogoPaths>;
  ensureLogoDerived(): Promise<Settings>;
  removeLogo(): Promise<Settings>;
  readAssetDataUri(path: string): Promise<string>;
  removeAsset(path: string): Promise<null>;
  /** Answers the SHA-256 under which the PDF is archived. */
  archivePdf(invoiceId: number, bytes: Uint8Array, fingerprint: string): Promise<string>;
  readArchive(invoiceId: number): Promise<Uint8Array>;
  archiveStatus(invoiceId: number): Promise<ArchiveStatus>;
  inspectFont(bytes: Uint8Array): Promise<FontInfo>;
  importFont(bytes: Uint8Array, options: ImportFontOptions): Promise<UserFont>;
  listUserFonts(includeHidden?: boolean): Promise<UserFont[]>;
  getUserFontBytes(sha256: string): Promise<Uint8Array>;
  removeUserFont(id: number): Promise<FontRemoval>;
  writeExportFile(path: string, bytes: Uint8Array): Promise<string>;
  getLastExportDir(): Promise<string>;
  revealInFolder(path: string): Promise<null>;
  openFile(path: string): Promise<null>;
  createBackup(dest: string): Promise<BackupResult>;
  restoreBackup(path: string): Promise<PendingRestore>;
  cancelPendingRestore(): Promise<null>;
  getBackupStatus(): Promise<BackupStatus>;
  setAutoBackup(enabled: boolean): Promise<boolean>;
  restartApp(): Promise<null>;
  resetAllData(): Promise<null>;
  erpnextGetConfig(): Promise<ErpnextConfig>;
  erpnextSaveConfig(config: ErpnextConfigInput): Promise<ErpnextConfig>;
  erpnextTestConnection(config: ErpnextConfigInput): Promise<ErpnextConnectionResult>;
  erpnextLoadOptions(config: ErpnextConfigInput): Promise<ErpnextOptions>;
  erpnextPushInvoice(id: number, submit?: boolean | null): Promise<ErpnextInvoicePushResult>;
  erpnextPushInvoices(ids: number[], submit?: boolean | null): Promise<ErpnextInvoicePushResult[]>;
  erpnextPushPayment(paymentId: number): Promise<ErpnextPaymentPushResult>;
  erpnextSyncStatus(id: number): Promise<ErpnextSyncStatus>;
  erpnextSyncStatuses(): Promise<ErpnextSyncStatus[]>;
  erpnextOpenUrl(id: number): Promise<string>;
}

const bytesOf = (answer: ArrayBuffer) => new Uint8Array(answer);

const special: Partial<Record<keyof TovrinApi, (...args: any[]) => Promise<unknown>>> = {
  archivePdf: (invoiceId: number, bytes: Uint8Array, fingerprint: string) =>
    invoke('archive_pdf', bytes, {
      headers: { 'x-invoice-id': String(invoiceId), 'x-fingerprint': fingerprint },
    }),
  readArchive: async (invoiceId: number) => bytesOf(await invoke<ArrayBuffer>('read_archive', { invoiceId })),
  inspectFont: (bytes: Uint8Array) => invoke('inspect_font', bytes),
  importFont: (bytes: Uint8Array, o: ImportFontOptions) => {
    const headers: Record<string, string> = {
      'x-face': encodeURIComponent(o.face),
      'x-file-name': encodeURIComponent(o.fileName),
      'x-licence-ack': o.licenceAcknowledged ? 'true' : 'false',
    };
    if (o.weight !== undefined && o.weight !== null) headers['x-weight'] = String(o.weight);
    if (o.italic !== undefined && o.italic !== null) headers['x-style'] = o.italic ? 'italic' : 'normal';
    return invoke('import_font', bytes, { headers });
  },
  listUserFonts: (includeHidden?: boolean) => invoke('list_user_fonts', { includeHidden: includeHidden ?? false }),
  getUserFontBytes: async (sha256: string) => bytesOf(await invoke<ArrayBuffer>('get_user_font_bytes', { sha256 })),
  writeExportFile: (path: string, bytes: Uint8Array) =>
    invoke('write_export_file', bytes, { headers: { 'x-path': encodeURIComponent(path) } }),
  erpnextPushInvoice: (id: number, submit?: boolean | null) =>
    invoke('erpnext_push_invoice', { id, submit: submit ?? null }),
  erpnextPushInvoices: (ids: number[], submit?: boolean | null) =>
    invoke('erpnext_push_invoices', { ids, submit: submit ?? null }),
};

/**
 * Commands that change what the settings record holds (its default bank account, its logo) or
 * what screens show beside it (the active series): after each succeeds the frame reads the
 * record again, so that no screen writes an outdated copy back whole.
 */
const CHANGES_SETTINGS: readonly (keyof TovrinApi)[] = ['saveBank', 'deleteBank', 'startNewSeries', 'removeLogo'];

function buildApi(): TovrinApi {
  const api: Record<string, unknown> = {};
  for (const spec of COMMANDS) {
    if (spec.internal) continue;
    const method = methodName(spec.name);
    const own = special[method as keyof TovrinApi];
    if (own) {
      api[method] = own;
      continue;
    }
    if (spec.headers) throw new Error(`${spec.name} takes a raw body and needs its own method`);
    api[method] = (...args: unknown[]) => {
      const payload: Record<string, unknown> = {};
      spec.keys.forEach((key, i) => {
        payload[key] = args[i];
      });
      return invoke(spec.name, payload);
    };
  }
  for (const method of CHANGES_SETTINGS) {
    const call = api[method] as (...args: unknown[]) => Promise<unknown>;
    api[method] = async (...args: unknown[]) => {
      const answer = await call(...args);
      notifySettingsChanged();
      return answer;
    };
  }
  return api as unknown as TovrinApi;
}

export const api: TovrinApi = buildApi();
