// The editor's preview invoice and draft payloads.

import { addDays, todayLocal } from './dates';
import { invoiceHeadOf } from './invoiceHead';
import { computeTotals, lineRupees } from './money';
import type { BankAccount, FormLine, Invoice, InvoiceForm, Settings } from './types';
import { amountInWords } from './words';

export const BLANK_LINE: Readonly<FormLine> = Object.freeze({
  description: '', mode: 'fixed', rate: 0, unit: 'unit', quantity: 1, amount: 0, sortOrder: 0, hsnSac: '',
});

export const blankClient = () => ({
  id: null as number | null, name: '', address: '', gstin: '', stateCode: '', poNumber: '', createdAt: '',
  addressLine1: '', addressLine2: '', city: '', pincode: '', gstCategory: 'unregistered', defaultNotes: '',
  paymentTermsDays: null as number | null,
});

export const blankPreset = () => ({
  id: null as number | null, description: '', hsnSac: '', mode: 'fixed', unit: 'unit', ratePaise: 0, sortOrder: 0, createdAt: '',
});

/**
 * The tax type the core requires for an invoice: none for an unregistered supplier; IGST for a
 * client saved with the category "sez" (a supply to an SEZ unit is inter-state whatever the
 * states); otherwise CGST + SGST when the place of supply is empty or the supplier's own state,
 * and IGST when not. `clientCategory` is the GST category of the saved client the invoice names,
 * null when it names none.
 */
export function expectedTaxType(
  settings: Pick<Settings, 'gstRegistration' | 'vendorStateCode'>,
  placeOfSupply: string,
  clientCategory: string | null,
): string {
  if (settings.gstRegistration === 'unregistered') return 'none';
  if (clientCategory === 'sez') return 'igst';
  // A missing place of supply is an empty one, as the core reads it.
  const place = (placeOfSupply ?? '').trim();
  if (place === '' || place === settings.vendorStateCode) return 'cgst_sgst';
  return 'igst';
}

export function vendorSnapshotText(s: Settings): string {
  return JSON.stringify({
    vendorName: s.vendorName,
    vendorAddress: s.vendorAddress,
    vendorEmail: s.vendorEmail,
    vendorPhone: s.vendorPhone,
    vendorPan: s.vendorPan,
    vendorGstin: s.gstRegistration === 'unregistered' ? '' : String(s.vendorGstin ?? '').trim(),
    vendorStateCode: s.vendorStateCode,
    logoPath: s.logoPath,
    logoKnockoutPath: s.logoKnockoutPath,
    logoMeta: s.logoMeta,
    logoIncludesName: s.logoIncludesName,
    signaturePath: s.signaturePath,
    gstRegistration: s.gstRegistration,
    signatoryName: s.signatoryName,
    signatoryDesignation: s.signatoryDesignation,
  });
}

/** The invoice the form would issue; `clientCategory` as for `expectedTaxType`. */
export function buildPreviewInvoice(
  form: InvoiceForm,
  number: string | null,
  settings: Settings,
  bank: BankAccount | null,
  clientCategory: string | null,
): Invoice {
  const taxType = expectedTaxType(settings, form.placeOfSupply, clientCategory);
  const totals = computeTotals(form.items, form.discount, taxType, form.taxRate);
  const registered = settings.gstRegistration !== 'unregistered';
  return {
    id: 0,
    number: number || 'DRAFT',
    seriesId: null,
    ...invoiceHeadOf(form),
    placeOfSupplyStateCode: form.placeOfSupply,
    subtotal: totals.subtotal,
    discount: totals.discount,
    taxType,
    taxRate: form.taxRate,
    cgstAmount: totals.cgst,
    sgstAmount: totals.sgst,
    igstAmount: totals.igst,
    total: totals.total,
    amountInWords: amountInWords(totals.total),
    bankAccountId: bank ? bank.id : null,
    bankSnapshot: bank ? JSON.stringify(bank) : '',
    signaturePath: form.signaturePath,
    notes: form.notes,
    status: 'draft',
    createdAt: '',
    updatedAt: '',
    docType: registered ? 'tax_invoice' : 'invoice',
    reverseCharge: registered && form.reverseCharge,
    vendorSnapshot: vendorSnapshotText(settings),
    snapshotOrigin: 'issued',
    cancelledAt: null,
    cancelReason: '',
    archivedPdfSha256: null,
    renderPrefs: '',
    items: form.items.map((line, i) => ({ ...line, amount: lineRupees(line), sortOrder: i })),
  };
}

export function draftPayload(form: InvoiceForm): Record<string, unknown> {
  return {
    version: 1,
    ...invoiceHeadOf(form),
    placeOfSupply: form.placeOfSupply,
    saveClient: form.saveClient,
    items: form.items.map((line, i) => ({ ...line, sortOrder: i })),
    discount: form.discount,
    taxRate: form.taxRate,
    reverseCharge: form.reverseCharge,
    bankId: form.bankId,
    signaturePath: form.signaturePath,
    notes: form.notes,
  };
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const finiteOr = (v: unknown, d: number): number => (typeof v === 'number' && Number.isFinite(v) ? v : d);
const textOr = (v: unknown, d: string): string => (typeof v === 'string' ? v : d);

export function draftLineFromJson(value: unknown, index: number): FormLine {
  const o = isObject(value) ? value : {};
  return {
    description: textOr(o.description, ''),
    mode: o.mode === 'rate' ? 'rate' : 'fixed',
    rate: finiteOr(o.rate, 0),
    unit: textOr(o.unit, 'unit'),
    quantity: finiteOr(o.quantity, 1),
    amount: finiteOr(o.amount, 0),
    sortOrder: index,
    hsnSac: textOr(o.hsnSac, ''),
  };
}

export function formFromDraft(payload: unknown, fallback: InvoiceForm): InvoiceForm {
  const o = isObject(payload) ? payload : {};
  const id = (v: unknown, d: number | null): number | null =>
    v === null ? null : typeof v === 'number' && Number.isFinite(v) ? v : d;
  const bool = (v: unknown, d: boolean): boolean => (typeof v === 'boolean' ? v : d);
  return {
    invoiceDate: textOr(o.invoiceDate, fallback.invoiceDate),
    dueDate: textOr(o.dueDate, fallback.dueDate),
    clientId: id(o.clientId, fallback.clientId),
    clientName: textOr(o.clientName, fallback.clientName),
    clientAddress: textOr(o.clientAddress, fallback.clientAddress),
    clientGstin: textOr(o.clientGstin, fallback.clientGstin),
    poNumber: textOr(o.poNumber, fallback.poNumber),
    placeOfSupply: textOr(o.placeOfSupply, fallback.placeOfSupply),
    saveClient: bool(o.saveClient, fallback.saveClient),
    items: Array.isArray(o.items) && o.items.length > 0 ? o.items.map(draftLineFromJson) : fallback.items,
    discount: finiteOr(o.discount, fallback.discount),
    taxRate: finiteOr(o.taxRate, fallback.taxRate),
    reverseCharge: bool(o.reverseCharge, fallback.reverseCharge),
    bankId: id(o.bankId, fallback.bankId),
    signaturePath: o.signaturePath === null || typeof o.signaturePath === 'string' ? (o.signaturePath as string | null) : fallback.signaturePath,
    notes: textOr(o.notes, fallback.notes),
  };
}

export function draftFromInvoice(invoice: Invoice, settings: Pick<Settings, 'paymentTermsDays'>, today: string = todayLocal()): InvoiceForm {
  return {
    invoiceDate: today,
    dueDate: addDays(today, settings.paymentTermsDays),
    clientId: invoice.clientId,
    clientName: invoice.clientName,
    clientAddress: invoice.clientAddress,
    clientGstin: invoice.clientGstin,
    poNumber: invoice.poNumber,
    placeOfSupply: invoice.placeOfSupplyStateCode,
    saveClient: false,
    items: invoice.items.map(({ id: _id, ...line }, i) => ({ ...line, sortOrder: i })),
    discount: invoice.discount,
    taxRate: invoice.taxRate,
    reverseCharge: invoice.reverseCharge,
    bankId: invoice.bankAccountId,
    signaturePath: invoice.signaturePath,
    notes: invoice.notes,
  };
}
