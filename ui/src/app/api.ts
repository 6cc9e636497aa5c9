// The API object: one method per command the screens use (64), named by the camelCase form of
// the command name, sending its positional parameters under the command's keys. Built from
// the one command list in commands.ts; the few methods with raw bodies, headers or byte
// answers are written out below.
import { invoke } from './bridge';
import { COMMANDS, methodName } from './commands';
import type { ImportFontOptions, Settings } from './types';

/* eslint-disable @typescript-eslint/no-explicit-any */
type Json = any;

export interface TovrinApi {
  getSettings(): Promise<Settings>;
  saveSettings(settings: Settings): Promise<Settings>;
  listBanks(): Promise<Json[]>;
  saveBank(bank: Json): Promise<Json>;
  deleteBank(id: number): Promise<null>;
  getActiveSeries(): Promise<Json | null>;
  listSeries(): Promise<Json[]>;
  startNewSeries(prefix: string, padding: number): Promise<Json>;
  listClients(): Promise<Json[]>;
  saveClient(client: Json): Promise<Json>;
  deleteClient(id: number): Promise<null>;
  listItemPresets(): Promise<Json[]>;
  saveItemPreset(preset: Json): Promise<Json>;
  deleteItemPreset(id: number): Promise<null>;
  peekNextInvoiceNumber(): Promise<string>;
  issueInvoice(input: Json, renderPrefs: Json): Promise<Json>;
  cancelInvoice(id: number, reason: string): Promise<Json>;
  listInvoices(): Promise<Json[]>;
  listInvoiceLedger(): Promise<Json[]>;
  getInvoice(id: number): Promise<Json>;
  recordPayment(input: Json): Promise<Json>;
  listPayments(invoiceId: number): Promise<Json[]>;
  deletePayment(id: number): Promise<null>;
  saveDraft(id: number | null, payload: Json): Promise<number>;
  listDrafts(): Promise<Json[]>;
  getDraft(id: number): Promise<Json>;
  deleteDraft(id: number): Promise<null>;
  importAsset(sourcePath: string, kind: string): Promise<string>;
  saveAssetBytes(kind: string, fileName: string, dataBase64: string): Promise<string>;
  importLogo(sourcePath: string): Promise<Json>;
  saveLogoBytes(fileName: string, dataBase64: string): Promise<Json>;
  ensureLogoDerived(): Promise<Settings>;
  removeLogo(): Promise<Settings>;
  readAssetDataUri(path: string): Promise<string>;
  removeAsset(path: string): Promise<null>;
  archivePdf(invoiceId: number, bytes: Uint8Array, fingerprint: string): Promise<string>;
  readArchive(invoiceId: number): Promise<Uint8Array>;
  archiveStatus(invoiceId: number): Promise<Json>;
  inspectFont(bytes: Uint8Array): Promise<Json>;
  importFont(bytes: Uint8Array, options: ImportFontOptions): Promise<Json>;
  listUserFonts(includeHidden?: boolean): Promise<Json[]>;
  getUserFontBytes(sha256: string): Promise<Uint8Array>;
  removeUserFont(id: number): Promise<Json>;
  writeExportFile(path: string, bytes: Uint8Array): Promise<string>;
  getLastExportDir(): Promise<string>;
  revealInFolder(path: string): Promise<null>;
  openFile(path: string): Promise<null>;
  createBackup(dest: string): Promise<Json>;
  restoreBackup(path: string): Promise<Json>;
  cancelPendingRestore(): Promise<null>;
  getBackupStatus(): Promise<Json>;
  setAutoBackup(enabled: boolean): Promise<boolean>;
  restartApp(): Promise<null>;
  resetAllData(): Promise<null>;
  erpnextGetConfig(): Promise<Json>;
  erpnextSaveConfig(config: Json): Promise<Json>;
  erpnextTestConnection(config: Json): Promise<Json>;
  erpnextLoadOptions(config: Json): Promise<Json>;
  erpnextPushInvoice(id: number, submit?: boolean | null): Promise<Json>;
  erpnextPushInvoices(ids: number[], submit?: boolean | null): Promise<Json[]>;
  erpnextPushPayment(paymentId: number): Promise<Json>;
  erpnextSyncStatus(id: number): Promise<Json>;
  erpnextSyncStatuses(): Promise<Json[]>;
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
  return api as unknown as TovrinApi;
}

export const api: TovrinApi = buildApi();
