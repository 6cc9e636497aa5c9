// The invoice document model: the one record every template draws from.

import { quantityWithUnit, unitById } from '../../invoice/units';
import { stateName } from '../../invoice/states';
import { linePaise } from '../../invoice/money';
import type { BankAccount, Invoice, Settings } from '../../invoice/types';
import { buildLogoInfo, loadLogoUris, type LogoFields, type LogoInfo } from '../logo/logoInfo';
import { formatDocDate, formatPaise, formatRupees, rateText, rupeesToPaise } from './format';
import { cleanText, textLines } from './text';

export const FOOTER_TEXT = 'Generated with Tovrin — a Kelmarcis product';
export const APP_VERSION = '1.2.0';

export interface TaxLine {
  label: string;
  rateText: string;
  amountText: string;
}

export interface DocItem {
  sno: number;
  descriptionLines: string[];
  hsnSac?: string;
  rateText?: string;
  priceText?: string;
  perText?: string;
  rateShort?: string;
  qtyText: string;
  amountText: string;
}

export interface InvoiceDocModel {
  docTitle: string;
  docType: 'tax_invoice' | 'invoice';
  pdfTitle: string;
  supplier: {
    name: string;
    addressLines: string[];
    email: string;
    phone: string;
    pan: string;
    gstin?: string;
    stateName: string;
    stateCode: string;
    showGstin: boolean;
  };
  meta: { numberLabel: string; number: string; date: string; isoDate: string; dueDate?: string };
  client: { name: string; addressLines: string[]; gstin?: string; posLabel?: string; poNumber?: string };
  items: DocItem[];
  totals: { subtotalText: string; discountText?: string; taxableText?: string; taxRows: TaxLine[]; totalText: string };
  amountInWords: string;
  notesLines: string[];
  bank?: { accountName: string; lines: Array<[string, string]> };
  signature: { dataUri?: string; name: string; designation: string };
  logo?: LogoInfo;
  footerText: string;
  appVersion: string;
  reverseCharge?: string;
  cancelled: boolean;
  slots: { gstin: boolean; clientGstin: boolean; pos: boolean; hsn: boolean; taxRows: boolean; reverseCharge: boolean };
}

/** The supplier record a document prints: the frozen snapshot laid over the settings. */
export type SupplierRecord = Partial<Settings> & Record<string, unknown>;

export function mergeSupplier(invoice: Pick<Invoice, 'vendorSnapshot'>, vendor: Partial<Settings> | null | undefined): SupplierRecord {
  const base: SupplierRecord = { ...(vendor ?? {}) };
  if (!invoice.vendorSnapshot) return base;
  let snap: unknown;
  try {
    snap = JSON.parse(invoice.vendorSnapshot);
  } catch {
    return base;
  }
  if (typeof snap !== 'object' || snap === null || Array.isArray(snap)) return base;
  const merged: SupplierRecord = { ...base, logoKnockoutPath: null, logoMeta: '', logoIncludesName: 'auto' };
  return Object.assign(merged, snap as Record<string, unknown>);
}

const UT_STATES = new Set(['04', '26', '31', '35', '38']);

function taxLines(invoice: Invoice, supplierState: string): TaxLine[] {
  const rate = Number(invoice.taxRate) || 0;
  if (invoice.taxType === 'cgst_sgst') {
    const half = rateText(rate / 2);
    return [
      { label: 'CGST', rateText: half, amountText: formatPaise(rupeesToPaise(invoice.cgstAmount)) },
      { label: UT_STATES.has(supplierState) ? 'UTGST' : 'SGST', rateText: half, amountText: formatPaise(rupeesToPaise(invoice.sgstAmount)) },
    ];
  }
  if (invoice.taxType === 'igst') {
    return [{ label: 'IGST', rateText: rateText(rate), amountText: formatPaise(rupeesToPaise(invoice.igstAmount)) }];
  }
  return [];
}

function parseBank(text: string): Partial<BankAccount> | null {
  if (!text) return null;
  try {
    const v = JSON.parse(text);
    return typeof v === 'object' && v !== null && !Array.isArray(v) ? v : null;
  } catch {
    return null;
  }
}

const str = (v: unknown): string => (typeof v === 'string' ? v : v === null || v === undefined ? '' : String(v));

export interface DocModelInput {
  invoice: Invoice;
  vendor?: Partial<Settings> | null;
  bank?: BankAccount | null;
  logo?: LogoInfo | null;
  signatureDataUri?: string | null;
  appVersion?: string;
}

export function buildInvoiceDocModel(input: DocModelInput): InvoiceDocModel {
  const { invoice } = input;
  const s = mergeSupplier(invoice, input.vendor);
  const docType = invoice.docType === 'tax_invoice' ? 'tax_invoice' : 'invoice';
  const docTitle = docType === 'tax_invoice' ? 'Tax Invoice' : 'Invoice';
  const supplierName = cleanText(str(s.vendorName)) || 'Vendor';
  const gstin = cleanText(str(s.vendorGstin));
  const stateCode = cleanText(str(s.vendorStateCode));
  const showGstin = gstin !== '' && (s.gstRegistration === 'regular' || docType === 'tax_invoice');
  const clientGstin = cleanText(invoice.clientGstin);
  const pos = cleanText(invoice.placeOfSupplyStateCode);
  const posName = stateName(pos);
  const posLabel = pos === '' ? undefined : posName ? `${pos} – ${posName}` : pos;
  const poNumber = cleanText(invoice.poNumber);

  const items: DocItem[] = (invoice.items ?? []).map((item, i) => {
    const lines = textLines(item.description);
    const hsn = cleanText(item.hsnSac);
    const doc: DocItem = {
      sno: i + 1,
      descriptionLines: lines.length > 0 ? lines : ['—'],
      qtyText: item.mode === 'rate' ? quantityWithUnit(item.quantity, item.unit) : '1',
      amountText: formatPaise(linePaise(item)),
    };
    if (hsn) doc.hsnSac = hsn;
    if (item.mode === 'rate') {
      const unit = unitById(item.unit);
      const typed = String(item.unit ?? '').trim();
      doc.priceText = formatRupees(item.rate);
      doc.perText = `per ${unit?.noun ?? typed}`;
      doc.rateText = `${doc.priceText} ${doc.perText}`;
      doc.rateShort = `${doc.priceText}/${unit ? unit.short || unit.noun : typed}`;
    }
    return doc;
  });

  const subtotalPaise = rupeesToPaise(invoice.subtotal);
  const discountPaise = rupeesToPaise(invoice.discount);
  const taxRows = taxLines(invoice, stateCode);
  const totals: InvoiceDocModel['totals'] = {
    subtotalText: formatPaise(subtotalPaise),
    taxRows,
    totalText: formatPaise(rupeesToPaise(invoice.total)),
  };
  if (discountPaise > 0) totals.discountText = formatPaise(discountPaise);
  if (invoice.taxType !== 'none') totals.taxableText = formatPaise(subtotalPaise - discountPaise);

  const bankRecord = input.bank ?? parseBank(invoice.bankSnapshot);
  let bank: InvoiceDocModel['bank'];
  if (bankRecord) {
    const pairs: Array<[string, string]> = [
      ['Bank', cleanText(str(bankRecord.bankName))],
      ['Account No.', cleanText(str(bankRecord.accountNo))],
      ['Branch', cleanText(str(bankRecord.branch))],
      ['IFSC', cleanText(str(bankRecord.ifsc))],
    ];
    bank = { accountName: cleanText(str(bankRecord.accountName)) || supplierName, lines: pairs.filter(([, v]) => v !== '') };
  }

  const number = cleanText(invoice.number);
  const dueDate = formatDocDate(invoice.dueDate);
  const model: InvoiceDocModel = {
    docTitle,
    docType,
    pdfTitle: `${docTitle} ${invoice.number}`,
    supplier: {
      name: supplierName,
      addressLines: textLines(str(s.vendorAddress)),
      email: cleanText(str(s.vendorEmail)),
      phone: cleanText(str(s.vendorPhone)),
      pan: cleanText(str(s.vendorPan)),
      stateName: stateName(stateCode) ?? '',
      stateCode,
      showGstin,
    },
    meta: { numberLabel: 'Invoice No.', number, date: formatDocDate(invoice.invoiceDate), isoDate: invoice.invoiceDate },
    client: { name: cleanText(invoice.clientName) || '—', addressLines: textLines(invoice.clientAddress) },
    items,
    totals,
    amountInWords: cleanText(invoice.amountInWords),
    notesLines: textLines(invoice.notes),
    signature: {
      name: cleanText(str(s.signatoryName)) || supplierName,
      designation: cleanText(str(s.signatoryDesignation)),
    },
    footerText: FOOTER_TEXT,
    appVersion: input.appVersion ?? APP_VERSION,
    cancelled: invoice.status === 'cancelled',
    slots: {
      gstin: showGstin,
      clientGstin: clientGstin !== '',
      pos: posLabel !== undefined,
      hsn: items.some((it) => it.hsnSac !== undefined),
      taxRows: taxRows.length > 0,
      reverseCharge: docType === 'tax_invoice',
    },
  };
  if (gstin) model.supplier.gstin = gstin;
  if (dueDate) model.meta.dueDate = dueDate;
  if (clientGstin) model.client.gstin = clientGstin;
  if (posLabel) model.client.posLabel = posLabel;
  if (poNumber) model.client.poNumber = poNumber;
  if (bank) model.bank = bank;
  if (input.signatureDataUri) model.signature.dataUri = input.signatureDataUri;
  if (input.logo) model.logo = input.logo;
  if (docType === 'tax_invoice') model.reverseCharge = `Tax is payable on reverse charge: ${invoice.reverseCharge ? 'Yes' : 'No'}`;
  return model;
}


/** The model of a stored invoice: logo and signature read through the asset reader. */
export async function buildStoredInvoiceModel(
  invoice: Invoice,
  vendor: Partial<Settings> | null,
  readAsset: (path: string) => Promise<string>,
  appVersion?: string,
  bank?: BankAccount | null,
): Promise<InvoiceDocModel> {
  const supplier = mergeSupplier(invoice, vendor);
  const uris = await loadLogoUris(supplier as LogoFields, readAsset);
  const logo = buildLogoInfo(supplier as LogoFields, uris);
  const signatureDataUri = invoice.signaturePath ? await readAsset(invoice.signaturePath) : null;
  return buildInvoiceDocModel({ invoice, vendor, bank, logo, signatureDataUri, appVersion });
}
