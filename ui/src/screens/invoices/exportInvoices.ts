// One run of the per-invoice export: load the invoices, build the file, ask where to save it,
// write it. All or nothing: a failure before the write leaves no file.
import { joinExportPath } from '../../invoice/helpers';
import type { Invoice } from '../../invoice/types';
import { invoiceCsv, invoiceExportFileName, invoiceJson, invoiceRecord, uniqueIds, type ExportFormat } from './invoiceExport';
import type { ClientRecord, Payment } from './records';

export interface InvoiceExportDeps {
  getInvoice(id: number): Promise<Invoice>;
  listPayments(invoiceId: number): Promise<Payment[]>;
  listClients(): Promise<ClientRecord[]>;
  getLastExportDir(): Promise<string>;
  saveDialog(options: { defaultPath?: string; filters?: { name: string; extensions: string[] }[] }): Promise<string | null>;
  writeExportFile(path: string, bytes: Uint8Array): Promise<string>;
  now?: () => Date;
}

export interface InvoiceExportResult {
  path: string;
  count: number;
}

const FILTERS: Record<ExportFormat, { name: string; extensions: string[] }> = {
  json: { name: 'JSON (tovrin.invoice.v1)', extensions: ['json'] },
  csv: { name: 'CSV (line items)', extensions: ['csv'] },
};

/** The written path and count, or null when the save dialog was cancelled. */
export async function exportInvoices(
  ids: readonly number[],
  format: ExportFormat,
  deps: InvoiceExportDeps,
): Promise<InvoiceExportResult | null> {
  const unique = uniqueIds(ids);
  const loaded: Array<{ invoice: Invoice; payments: Payment[] }> = [];
  for (const id of unique) {
    const [invoice, payments] = await Promise.all([deps.getInvoice(id), deps.listPayments(id)]);
    loaded.push({ invoice, payments });
  }
  const clients = new Map<number, ClientRecord>();
  if (loaded.some((l) => l.invoice.clientId !== null && l.invoice.clientId !== undefined)) {
    try {
      for (const c of await deps.listClients()) clients.set(c.id, c);
    } catch {
      // Without the client records only their address fields and category are missing.
    }
  }
  const records = loaded.map(({ invoice, payments }) =>
    invoiceRecord(invoice, payments, invoice.clientId == null ? undefined : clients.get(invoice.clientId)),
  );
  const text = format === 'json' ? invoiceJson(records) : invoiceCsv(records);

  let folder = '';
  try {
    folder = (await deps.getLastExportDir()) ?? '';
  } catch {
    folder = '';
  }
  const name = invoiceExportFileName(records.map((r) => r.number), format, deps.now?.() ?? new Date());
  const chosen = await deps.saveDialog({ defaultPath: joinExportPath(folder, name), filters: [FILTERS[format]] });
  if (!chosen) return null;
  const written = await deps.writeExportFile(chosen, new TextEncoder().encode(text));
  return { path: written || chosen, count: records.length };
}
