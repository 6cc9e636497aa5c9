// The GST ledger an accountant gets from the Invoices screen: one row per listed invoice,
// as CSV ("tovrin-history-….csv") or JSON ("tovrin.history.v1").
import { csvAmountCell, csvFile, csvQuote, csvTextCell, fileNamePart, financialYearLabel, paiseText } from '../../invoice/helpers';
import { stateName } from '../../invoice/states';
import type { Filters } from './invoiceList';
import type { InvoiceListRow, LedgerRow } from './records';

type Kind = 'text' | 'amount';

export const LEDGER_COLUMNS = [
  { key: 'invoiceNo', header: 'Invoice No', kind: 'text' },
  { key: 'date', header: 'Date', kind: 'text' },
  { key: 'dueDate', header: 'Due Date', kind: 'text' },
  { key: 'client', header: 'Client', kind: 'text' },
  { key: 'clientGstin', header: 'Client GSTIN', kind: 'text' },
  { key: 'placeOfSupplyCode', header: 'Place of Supply Code', kind: 'text' },
  { key: 'placeOfSupply', header: 'Place of Supply', kind: 'text' },
  { key: 'documentType', header: 'Document Type', kind: 'text' },
  { key: 'hsnSac', header: 'HSN/SAC', kind: 'text' },
  { key: 'taxableValue', header: 'Taxable Value', kind: 'amount' },
  { key: 'cgst', header: 'CGST', kind: 'amount' },
  { key: 'sgst', header: 'SGST', kind: 'amount' },
  { key: 'igst', header: 'IGST', kind: 'amount' },
  { key: 'totalTax', header: 'Total Tax', kind: 'amount' },
  { key: 'invoiceTotal', header: 'Invoice Total', kind: 'amount' },
  { key: 'received', header: 'Received', kind: 'amount' },
  { key: 'tds', header: 'TDS', kind: 'amount' },
  { key: 'balance', header: 'Balance', kind: 'amount' },
  { key: 'status', header: 'Status', kind: 'text' },
  { key: 'paymentStatus', header: 'Payment Status', kind: 'text' },
  { key: 'poNumber', header: 'PO Number', kind: 'text' },
  { key: 'cancelled', header: 'Cancelled', kind: 'text' },
] as const satisfies ReadonlyArray<{ key: string; header: string; kind: Kind }>;

export type LedgerKey = (typeof LEDGER_COLUMNS)[number]['key'];
export type LedgerRecord = Record<LedgerKey, string>;

const DOCUMENT_TYPES: Readonly<Record<string, string>> = { tax_invoice: 'Tax Invoice', invoice: 'Invoice' };
const STATUSES: Readonly<Record<string, string>> = { issued: 'Issued', cancelled: 'Cancelled', draft: 'Draft' };
const PAYMENT_STATUSES: Readonly<Record<string, string>> = {
  unpaid: 'Unpaid',
  partially_paid: 'Partly paid',
  paid: 'Paid',
  overdue: 'Overdue',
  none: '',
};

const labelOf = (labels: Readonly<Record<string, string>>, value: string): string =>
  Object.hasOwn(labels, value) ? labels[value] : value;

/** The cells of one invoice; the ledger columns stay empty when the invoice has no ledger row. */
export function ledgerRecord(row: InvoiceListRow, ledger: LedgerRow | undefined): LedgerRecord {
  const amount = (paise: number | undefined) => (paise === undefined ? '' : paiseText(paise));
  const code = ledger?.placeOfSupplyCode;
  return {
    invoiceNo: row.number,
    date: row.invoiceDate,
    dueDate: row.dueDate,
    client: row.clientName,
    clientGstin: ledger ? ledger.clientGstin : '',
    placeOfSupplyCode: code ?? '',
    placeOfSupply: code === undefined ? '' : (stateName(code) ?? ''),
    documentType: ledger ? labelOf(DOCUMENT_TYPES, ledger.docType) : '',
    hsnSac: ledger ? [...new Set(ledger.hsnSac)].join('; ') : '',
    taxableValue: amount(ledger?.taxablePaise),
    cgst: amount(ledger?.cgstPaise),
    sgst: amount(ledger?.sgstPaise),
    igst: amount(ledger?.igstPaise),
    totalTax: ledger ? paiseText(ledger.cgstPaise + ledger.sgstPaise + ledger.igstPaise) : '',
    invoiceTotal: paiseText(row.totalPaise),
    received: paiseText(row.paidPaise),
    tds: paiseText(row.tdsPaise),
    balance: paiseText(row.balancePaise),
    status: labelOf(STATUSES, row.status),
    paymentStatus: labelOf(PAYMENT_STATUSES, row.paymentStatus),
    poNumber: row.poNumber,
    cancelled: row.status === 'cancelled' ? 'Yes' : 'No',
  };
}

/** One record per listed invoice, in list order, joined with its ledger row by id. */
export function ledgerRecords(rows: readonly InvoiceListRow[], ledger: readonly LedgerRow[]): LedgerRecord[] {
  const byId = new Map(ledger.map((l) => [l.id, l]));
  return rows.map((r) => ledgerRecord(r, byId.get(r.id)));
}

export function ledgerCsv(records: readonly LedgerRecord[]): string {
  const header = LEDGER_COLUMNS.map((c) => csvQuote(c.header));
  const body = records.map((rec) =>
    LEDGER_COLUMNS.map((c) => (c.kind === 'amount' ? csvAmountCell(rec[c.key]) : csvTextCell(rec[c.key]))),
  );
  return csvFile([header, ...body]);
}

export function ledgerJson(records: readonly LedgerRecord[], filters: Filters, exportedAt: Date): string {
  const doc = {
    schema: 'tovrin.history.v1',
    exported_at: exportedAt.toISOString(),
    filters: { search: filters.search, status: filters.status, fy: filters.fy, month: filters.month, client: filters.client },
    count: records.length,
    rows: records.map((rec) => Object.fromEntries(LEDGER_COLUMNS.map((c) => [c.key, rec[c.key]]))),
  };
  return `${JSON.stringify(doc, null, 2)}\n`;
}

/** "tovrin-history-{part}.{ext}": the chosen year (and month), else the span of the exported dates. */
export function ledgerFileName(filters: Filters, rows: readonly Pick<InvoiceListRow, 'invoiceDate'>[], ext: 'csv' | 'json'): string {
  let part: string;
  if (filters.fy !== 'all') {
    part = financialYearLabel(filters.fy).replace(' ', '');
    if (filters.month !== 'all') part += `-m${String(filters.month).padStart(2, '0')}`;
  } else {
    const dates = rows.map((r) => r.invoiceDate).filter((d) => d !== '').sort();
    if (dates.length === 0) part = 'all';
    else if (dates[0] === dates[dates.length - 1]) part = dates[0];
    else part = `${dates[0]}_to_${dates[dates.length - 1]}`;
  }
  return `tovrin-history-${fileNamePart(part)}.${ext}`;
}
