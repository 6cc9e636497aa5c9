// The self-test's end-to-end steps through the real commands: provision, issue and archive,
// export searchable, flattened and re-rendered, check the archive, cancel, issue again, and the
// refusal to replace an archived original. Both invoices are cancelled at the end, so the run
// leaves no live tax invoice behind.

import type { BankAccount, Invoice, InvoiceInput, Settings } from '../../app/records';
import { parseRenderPrefs } from '../../pdf/model/renderPrefs';
import { formatRupees } from '../../pdf/model/format';
import type { ArchiveOutcome, ExportIo, ExportRequest, ExportResult, PipelineContext } from '../shared/export/pipeline';
import { bytesEqual, dirOf, type StepLog } from './stepLog';

export interface E2eApi {
  getSettings(): Promise<Settings>;
  saveSettings(s: Settings): Promise<Settings>;
  listBanks(): Promise<BankAccount[]>;
  saveBank(b: Omit<BankAccount, 'id'> & { id: number | null }): Promise<BankAccount>;
  archiveStatus(id: number): Promise<{ archived: boolean; sha256?: string; fingerprint?: string; archivedAt?: string }>;
  readArchive(id: number): Promise<Uint8Array>;
  getLastExportDir(): Promise<string>;
  cancelInvoice(id: number, reason: string): Promise<Invoice>;
  archivePdf(id: number, bytes: Uint8Array, fingerprint: string): Promise<string>;
  writeExportFile(path: string, bytes: Uint8Array): Promise<string>;
}

export interface E2eDeps {
  api: E2eApi;
  issueAndArchive(input: InvoiceInput, prefs: ReturnType<typeof parseRenderPrefs>, ctx: PipelineContext): Promise<ArchiveOutcome>;
  runExport(request: ExportRequest, options: PipelineContext & { io: ExportIo }): Promise<ExportResult | null>;
  checkExportFeedbackRenders(): Promise<{ ok: boolean; detail: string }>;
  /** Today's date in the machine's local time zone ("YYYY-MM-DD"). */
  today?: () => string;
}

const localToday = () => {
  const d = new Date();
  return `${d.getFullYear()}-${String(d.getMonth() + 1).padStart(2, '0')}-${String(d.getDate()).padStart(2, '0')}`;
};

const kb = (n: number) => `${(n / 1024).toFixed(1)} KB`;
const hex5 = (b: Uint8Array) => Array.from(b.subarray(0, 5), (x) => x.toString(16).padStart(2, '0')).join('');

export function selfTestInput(settings: Settings, bank: BankAccount, today: string, notes: string): InvoiceInput {
  const unregistered = settings.gstRegistration === 'unregistered';
  return {
    invoiceDate: today,
    dueDate: '',
    clientId: null,
    clientName: 'Self-test Client Pvt Ltd',
    clientAddress: '42 Example Road, Indiranagar, Bengaluru - 560038',
    clientGstin: '',
    poNumber: 'PO-SELFTEST',
    placeOfSupplyStateCode: '',
    discount: 0,
    taxType: unregistered ? 'none' : settings.defaultTaxType,
    taxRate: unregistered ? 0 : settings.defaultTaxRate,
    reverseCharge: false,
    bankAccountId: bank.id,
    signaturePath: null,
    notes,
    saveClient: false,
    draftId: null,
    items: [
      { description: 'Sixty-second radio spot', mode: 'fixed', rate: 0, unit: 'unit', quantity: 1, amount: 4500, sortOrder: 0, hsnSac: '' },
      { description: 'Studio session', mode: 'rate', rate: 1200, unit: 'hour', quantity: 2, amount: 2400, sortOrder: 1, hsnSac: '' },
      { description: 'Revision round', mode: 'fixed', rate: 0, unit: 'unit', quantity: 1, amount: 850.5, sortOrder: 2, hsnSac: '' },
    ],
  } as InvoiceInput;
}

export async function runE2eSteps(log: StepLog, reportPath: string, deps: E2eDeps): Promise<void> {
  const { api } = deps;
  const folder = dirOf(reportPath);
  const pathOf = (name: string) => `${folder}/${name}`;
  const written = new Map<string, Uint8Array>();
  const ioFor = (path: string): ExportIo => ({
    chooseSavePath: async () => path,
    writeFile: async (p, bytes) => {
      written.set(p, bytes.slice());
      return api.writeExportFile(p, bytes);
    },
  });
  let settings!: Settings;
  let bank!: BankAccount;

  const step1 = await log.run('e2e: provision vendor and bank, get settings', async () => {
    settings = await api.getSettings();
    let banks = await api.listBanks();
    if (banks.length === 0) {
      const created = await api.saveBank({
        id: null, label: 'Primary', bankName: 'Self-test Bank', accountName: 'Self-test Vendor', accountNo: '000000000000',
        branch: '000001', ifsc: 'TEST0000001', isDefault: true,
      });
      settings = await api.saveSettings({
        ...settings,
        vendorName: settings.vendorName || 'Self-test Vendor',
        vendorAddress: settings.vendorAddress || '1 Test Road, Bengaluru - 560001',
        vendorStateCode: settings.vendorStateCode || '29',
        defaultBankId: created.id,
        onboarded: true,
      });
      banks = await api.listBanks();
    }
    const chosen = banks.find((b) => b.id === settings.defaultBankId) ?? banks[0];
    if (!chosen) return { ok: false, detail: 'no bank account after provisioning' };
    bank = chosen;
    return [settings.vendorName, settings.gstRegistration, `state ${settings.vendorStateCode}`, `bank "${bank.label}"`].join(', ');
  });
  if (!step1.ok) return;

  const prefs = parseRenderPrefs(settings.renderPrefs);
  const ctx = (): PipelineContext => ({ settings, bank });
  const today = (deps.today ?? localToday)();
  let first!: Invoice;
  const step2 = await log.run('e2e: issue and archive', async () => {
    const out = await deps.issueAndArchive(selfTestInput(settings, bank, today, 'Self-test invoice'), prefs, ctx());
    first = out.invoice;
    const detail = `${out.invoice.number} (${out.invoice.id}), total ${formatRupees(out.invoice.total)}, archived ${out.archived}${out.error ? `, ${out.error}` : ''}`;
    return { ok: out.archived, detail };
  });
  if (!step2.ok) return;

  await log.run('e2e: archive status', async () => {
    const s = await api.archiveStatus(first.id);
    const same = s.archived && s.sha256 === first.archivedPdfSha256 && s.fingerprint === first.archivedFingerprint;
    return {
      ok: same,
      detail: `sha256 ${String(s.sha256).slice(0, 12)} vs ${String(first.archivedPdfSha256).slice(0, 12)}, fingerprint ${String(s.fingerprint).slice(0, 12)} vs ${String(first.archivedFingerprint).slice(0, 12)}: ${same ? 'equal' : 'different'}`,
    };
  });

  const exportTo = async (invoice: Invoice, mode: 'searchable' | 'flattened', source: 'original' | 'rerender', name: string) => {
    const path = pathOf(name);
    const r = await deps.runExport({ invoice, mode, source }, { ...ctx(), io: ioFor(path) });
    return { r, path };
  };

  await log.run('e2e: export searchable original', async () => {
    const { r, path } = await exportTo(first, 'searchable', 'original', 'e2e-searchable.pdf');
    return { ok: r?.path === path, detail: `wrote ${r?.path ?? 'nothing'}` };
  });
  await log.run('e2e: export notices render without crashing the window', () => deps.checkExportFeedbackRenders());
  await log.run('e2e: export flattened original', async () => {
    const { r, path } = await exportTo(first, 'flattened', 'original', 'e2e-flattened.pdf');
    return { ok: r?.path === path, detail: `wrote ${r?.path ?? 'nothing'}` };
  });
  await log.run('e2e: export searchable re-render', async () => {
    const { r } = await exportTo(first, 'searchable', 'rerender', 'e2e-rerender.pdf');
    const known = r?.identicalToIssued !== undefined;
    return { ok: known, detail: known ? `identical to the issued PDF: ${r?.identicalToIssued}` : 'the export did not compare the layout' };
  });
  await log.run('e2e: archive bytes equal the searchable export', async () => {
    const archived = await api.readArchive(first.id);
    const exported = written.get(pathOf('e2e-searchable.pdf'));
    const same = Boolean(exported) && bytesEqual(archived, exported as Uint8Array);
    return { ok: same, detail: `${kb(archived.length)} header ${hex5(archived)} ${same ? 'equal' : 'different'}` };
  });
  await log.run('e2e: last export directory', async () => {
    const dir = await api.getLastExportDir();
    return { ok: dir === folder, detail: `${dir} (${folder})` };
  });
  await log.run('e2e: cancel keeps archive readable', async () => {
    const before = await api.readArchive(first.id);
    const cancelled = await api.cancelInvoice(first.id, 'self-test');
    const after = await api.readArchive(first.id);
    const s = await api.archiveStatus(first.id);
    const ok = cancelled.status === 'cancelled' && s.archived && bytesEqual(before, after);
    return { ok, detail: `status ${cancelled.status}, archived ${s.archived}, archive ${bytesEqual(before, after) ? 'unchanged' : 'changed'}` };
  });
  await log.run('e2e: a new invoice can be issued and exported after the first', async () => {
    const out = await deps.issueAndArchive(selfTestInput(settings, bank, today, 'Self-test invoice 2'), prefs, ctx());
    const { r, path } = await exportTo(out.invoice, 'searchable', 'original', 'e2e-second.pdf');
    const cancelled = await api.cancelInvoice(out.invoice.id, 'self-test');
    const ok = out.archived && out.invoice.number !== first.number && r?.path === path && cancelled.status === 'cancelled';
    return { ok, detail: `${out.invoice.number}, archived ${out.archived}, wrote ${r?.path ?? 'nothing'}, then ${cancelled.status}` };
  });
  await log.run('e2e: archiving different bytes is refused', async () => {
    const before = await api.readArchive(first.id);
    let refusal: string;
    try {
      await api.archivePdf(first.id, new TextEncoder().encode('%PDF-1.4\n% a different file\n'), 'tampered');
      return { ok: false, detail: 'the replacement was accepted' };
    } catch (e) {
      refusal = e instanceof Error ? e.message : String(e);
    }
    const unchanged = bytesEqual(before, await api.readArchive(first.id));
    return { ok: refusal.includes('cannot be replaced') && unchanged, detail: `${refusal}; archive ${unchanged ? 'unchanged' : 'changed'}` };
  });
}
