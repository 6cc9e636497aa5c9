// Invoice data for other programs: complete records tagged "tovrin.invoice.v1" (a JSON array)
// and a CSV file with one row per invoice line. Built from what the core answers; nothing is
// computed again except the text forms of the stored amounts.
import { csvAmountCell, csvFile, csvQuote, csvTextCell, fileNamePart, paiseText, todayIst } from '../../invoice/helpers';
import { stateName } from '../../invoice/states';
import type { Invoice } from '../../invoice/types';
import type { ClientRecord, Payment } from './records';

export type ExportFormat = 'json' | 'csv';

export interface StateObject {
  code: string;
  name: string;
}

export interface TaxComponent {
  rate: string;
  amount_paise: number;
  amount: string;
}

export interface LineRecord {
  line: number;
  description: string;
  hsn_sac: string | null;
  quantity: string;
  unit: string | null;
  rate_paise: number;
  rate: string;
  taxable_value_paise: number;
  taxable_value: string;
}

export interface InvoiceRecord {
  schema: 'tovrin.invoice.v1';
  number: string;
  issue_date: string;
  due_date: string | null;
  document_type: string;
  status: string;
  cancelled: boolean;
  cancelled_at: string | null;
  cancel_reason: string | null;
  currency: 'INR';
  po_number: string | null;
  supplier: {
    name: string;
    address: string;
    gstin: string | null;
    pan: string | null;
    gst_registration: string;
    state: StateObject;
  };
  client: {
    name: string;
    gstin: string | null;
    gst_category: string;
    address: {
      text: string;
      line1: string | null;
      line2: string | null;
      city: string | null;
      pincode: string | null;
      state: StateObject | null;
    };
    place_of_supply: StateObject;
  };
  items: LineRecord[];
  tax: { cgst: TaxComponent; sgst: TaxComponent; utgst: TaxComponent; igst: TaxComponent };
  totals: {
    subtotal_paise: number;
    subtotal: string;
    discount_paise: number;
    discount: string;
    taxable_value_paise: number;
    taxable_value: string;
    tax_paise: number;
    tax: string;
    total_paise: number;
    total: string;
    amount_in_words: string | null;
  };
  reverse_charge: boolean;
  notes: string | null;
  payments: Array<{
    date: string;
    amount_paise: number;
    amount: string;
    tds_paise: number;
    tds: string;
    mode: string;
    reference: string | null;
  }>;
}

/** Stored rupees to paise: × 100, halves up; anything that is not an exact integer then fails. */
export function paiseOfRupees(value: number): number {
  const p = Math.round(value * 100);
  if (!Number.isSafeInteger(p)) throw new Error(`Not an amount: ${value}`);
  return p === 0 ? 0 : p; // no minus zero
}

/** A tax rate to at most four decimals, without trailing zeros (18, 2.5, 0.125). */
export const taxRateText = (rate: number): string => String(Math.round(rate * 10_000) / 10_000 || 0);

const trimmedOrNull = (text: string | null | undefined): string | null => {
  const t = String(text ?? '').trim();
  return t === '' ? null : t;
};

/** A GSTIN as exported: trimmed; empty or "NA" in any case is no GSTIN. */
export function gstinOrNull(text: string | null | undefined): string | null {
  const t = trimmedOrNull(text);
  return t === null || t.toUpperCase() === 'NA' ? null : t;
}

const stateObject = (code: string): StateObject => ({ code, name: stateName(code) ?? '' });

const UNION_TERRITORIES = new Set(['04', '26', '31', '35', '38']);

const component = (rate: number, paise: number): TaxComponent => ({
  rate: taxRateText(rate),
  amount_paise: paise,
  amount: paiseText(paise),
});

type Snapshot = Record<string, unknown>;

/**
 * The supplier as frozen on the invoice. A snapshot that cannot be read stops the export with
 * a sentence: a record with an empty supplier would look valid to the program that reads it.
 */
function supplierSnapshot(invoice: Invoice): Snapshot {
  let parsed: unknown = null;
  try {
    parsed = JSON.parse(invoice.vendorSnapshot);
  } catch {
    parsed = null;
  }
  if (parsed === null || typeof parsed !== 'object' || Array.isArray(parsed)) {
    throw new Error(`The supplier details saved with invoice ${invoice.number} cannot be read, so it was not exported.`);
  }
  return parsed as Snapshot;
}

const snapText = (s: Snapshot, key: string): string => (typeof s[key] === 'string' ? (s[key] as string) : '');

/** The export record of one invoice, with its payments and the client record of its client id. */
export function invoiceRecord(invoice: Invoice, payments: readonly Payment[], client: ClientRecord | undefined): InvoiceRecord {
  const snapshot = supplierSnapshot(invoice);
  const cancelled = invoice.status === 'cancelled';
  const supplierState = snapText(snapshot, 'vendorStateCode');
  const inUnionTerritory = UNION_TERRITORIES.has(supplierState);
  const clientGstin = gstinOrNull(invoice.clientGstin);
  const clientState = client ? trimmedOrNull(client.stateCode) : null;

  const half = invoice.taxType === 'cgst_sgst' ? invoice.taxRate / 2 : 0;
  const cgst = component(half, paiseOfRupees(invoice.cgstAmount));
  const stateHalf = component(half, paiseOfRupees(invoice.sgstAmount));
  const zero = component(0, 0);
  const tax = {
    cgst,
    sgst: inUnionTerritory ? zero : stateHalf,
    utgst: inUnionTerritory ? stateHalf : zero,
    igst: component(invoice.taxType === 'igst' ? invoice.taxRate : 0, paiseOfRupees(invoice.igstAmount)),
  };
  const taxPaise = tax.cgst.amount_paise + tax.sgst.amount_paise + tax.utgst.amount_paise + tax.igst.amount_paise;
  const subtotal = paiseOfRupees(invoice.subtotal);
  const discount = paiseOfRupees(invoice.discount);
  const total = invoice.totalPaise ?? paiseOfRupees(invoice.total);

  return {
    schema: 'tovrin.invoice.v1',
    number: invoice.number,
    issue_date: invoice.invoiceDate,
    due_date: trimmedOrNull(invoice.dueDate),
    document_type: invoice.docType,
    status: invoice.status,
    cancelled,
    cancelled_at: cancelled ? trimmedOrNull(invoice.cancelledAt) : null,
    cancel_reason: cancelled ? trimmedOrNull(invoice.cancelReason) : null,
    currency: 'INR',
    po_number: trimmedOrNull(invoice.poNumber),
    supplier: {
      name: snapText(snapshot, 'vendorName'),
      address: snapText(snapshot, 'vendorAddress'),
      gstin: gstinOrNull(snapText(snapshot, 'vendorGstin')),
      pan: trimmedOrNull(snapText(snapshot, 'vendorPan')),
      gst_registration: snapText(snapshot, 'gstRegistration'),
      state: stateObject(supplierState),
    },
    client: {
      name: invoice.clientName,
      gstin: clientGstin,
      gst_category: client ? client.gstCategory : clientGstin !== null ? 'registered_regular' : 'unregistered',
      address: {
        text: invoice.clientAddress,
        line1: client ? trimmedOrNull(client.addressLine1) : null,
        line2: client ? trimmedOrNull(client.addressLine2) : null,
        city: client ? trimmedOrNull(client.city) : null,
        pincode: client ? trimmedOrNull(client.pincode) : null,
        state: client && clientState !== null ? stateObject(client.stateCode) : null,
      },
      place_of_supply: stateObject(invoice.placeOfSupplyStateCode),
    },
    items: invoice.items.map((item, i) => {
      const fixed = item.mode !== 'rate';
      const ratePaise = paiseOfRupees(fixed ? item.amount : item.rate);
      const taxable = paiseOfRupees(item.amount);
      return {
        line: i + 1,
        description: item.description,
        hsn_sac: trimmedOrNull(item.hsnSac),
        quantity: fixed ? '1' : String(item.quantity),
        unit: fixed ? null : item.unit,
        rate_paise: ratePaise,
        rate: paiseText(ratePaise),
        taxable_value_paise: taxable,
        taxable_value: paiseText(taxable),
      };
    }),
    tax,
    totals: {
      subtotal_paise: subtotal,
      subtotal: paiseText(subtotal),
      discount_paise: discount,
      discount: paiseText(discount),
      taxable_value_paise: subtotal - discount,
      taxable_value: paiseText(subtotal - discount),
      tax_paise: taxPaise,
      tax: paiseText(taxPaise),
      total_paise: total,
      total: paiseText(total),
      amount_in_words: trimmedOrNull(invoice.amountInWords),
    },
    reverse_charge: invoice.reverseCharge,
    notes: trimmedOrNull(invoice.notes),
    payments: payments.map((p) => ({
      date: p.paidOn,
      amount_paise: p.amountPaise,
      amount: paiseText(p.amountPaise),
      tds_paise: p.tdsPaise,
      tds: paiseText(p.tdsPaise),
      mode: p.mode,
      reference: trimmedOrNull(p.reference),
    })),
  };
}

export const invoiceJson = (records: readonly InvoiceRecord[]): string => `${JSON.stringify(records, null, 2)}\n`;

export const INVOICE_CSV_COLUMNS = [
  'invoice_number', 'issue_date', 'due_date', 'document_type', 'status', 'cancelled', 'currency',
  'supplier_name', 'supplier_gstin', 'client_name', 'client_gstin', 'client_gst_category',
  'place_of_supply_code', 'place_of_supply', 'reverse_charge', 'line', 'description', 'hsn_sac',
  'quantity', 'unit', 'rate', 'taxable_value', 'invoice_discount', 'invoice_cgst', 'invoice_sgst',
  'invoice_utgst', 'invoice_igst', 'invoice_total',
] as const;

const yesNo = (b: boolean): string => (b ? 'yes' : 'no');

/** One row per line (one for an invoice without lines); invoice amounts on its first row only. */
export function invoiceCsv(records: readonly InvoiceRecord[]): string {
  const rows: string[][] = [INVOICE_CSV_COLUMNS.map(csvQuote)];
  for (const r of records) {
    const invoiceCells = [
      r.number, r.issue_date, r.due_date ?? '', r.document_type, r.status, yesNo(r.cancelled), r.currency,
      r.supplier.name, r.supplier.gstin ?? '', r.client.name, r.client.gstin ?? '', r.client.gst_category,
      r.client.place_of_supply.code, r.client.place_of_supply.name, yesNo(r.reverse_charge),
    ].map(csvTextCell);
    const count = Math.max(1, r.items.length);
    for (let i = 0; i < count; i++) {
      const line = r.items[i];
      const lineCells = [
        ...[line ? String(line.line) : '', line?.description ?? '', line?.hsn_sac ?? '', line?.quantity ?? '', line?.unit ?? ''].map(csvTextCell),
        ...[line?.rate ?? '', line?.taxable_value ?? ''].map(csvAmountCell),
      ];
      const first = i === 0;
      const invoiceAmounts = (first
        ? [r.totals.discount, r.tax.cgst.amount, r.tax.sgst.amount, r.tax.utgst.amount, r.tax.igst.amount, r.totals.total]
        : ['', '', '', '', '', '']
      ).map(csvAmountCell);
      rows.push([...invoiceCells, ...lineCells, ...invoiceAmounts]);
    }
  }
  return csvFile(rows);
}

/**
 * The save dialog's file name: "tovrin-invoice-{number}" for one invoice, else
 * "tovrin-invoices-{count}-{today in India}"; "-lines" for the CSV.
 */
export function invoiceExportFileName(numbers: readonly string[], format: ExportFormat, now: Date = new Date()): string {
  const stem = numbers.length === 1 ? `tovrin-invoice-${fileNamePart(numbers[0])}` : `tovrin-invoices-${numbers.length}-${todayIst(now)}`;
  return `${stem}${format === 'csv' ? '-lines' : ''}.${format}`;
}

/** Drops repeated ids, keeping each first occurrence in its place. */
export const uniqueIds = (ids: readonly number[]): number[] => [...new Set(ids)];
