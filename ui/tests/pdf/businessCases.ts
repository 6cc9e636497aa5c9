// Invoices as Indian businesses write them, drawn from a fixed seed: legal
// names of 40–100 characters ("… Private Limited", "… LLP"), addresses of
// three or four lines, long accounts e-mails, descriptions of one to three
// lines with SKU, batch and PO references (one line in the short shapes),
// quantities with three decimals and their units, amounts from hundreds of
// rupees to crores, three to six note lines, numbers of 11–16 characters with
// slashes, and IGST, CGST/SGST or UTGST. Each goes through the same path as
// an issued invoice (items → totals → document model).
import type { BankAccount, Invoice, InvoiceItem, Settings } from '../../src/invoice/types';
import { computeTotals } from '../../src/invoice/money';
import { amountInWords } from '../../src/invoice/words';
import { sampleSupplier } from '../../src/pdf/fixtures/selftestFixtures';
import { buildInvoiceDocModel, type InvoiceDocModel } from '../../src/pdf/model/docModel';
import { defaultRenderPrefs, type RenderPrefs } from '../../src/pdf/model/renderPrefs';
import { seeded } from './sweepCases';

const NAME_WORDS = ['Kaveri', 'Sahyadri', 'Coromandel', 'Deccan', 'Shree Venkateswara', 'Narmada Valley', 'Annapurna', 'Tungabhadra', 'Malabar Coast',
  'Precision Components', 'Polymers and Packaging', 'Agro Industries', 'Engineering Works', 'Pharmaceuticals', 'Logistics and Warehousing',
  'Infrastructure Projects', 'Textile Mills', 'Software Services', 'Food Products', 'Electricals', 'Steel Fabricators', 'Exports'];
const SUFFIXES = [' Private Limited', ' LLP', ' Pvt. Ltd.'];
const ADDRESS_LINES = [
  ['Plot No. 47-B, KIADB Industrial Area, 2nd Phase', 'Survey No. 112/3, Hosur Main Road', 'Unit 1204, Tower B, Prestige Tech Park', 'Door No. 14-2-87/A, Ground Floor'],
  ['Bommasandra Jigani Link Road, Anekal Taluk', 'Near Kanakapura Bus Depot, Opp. SBI ATM', 'Outer Ring Road, Marathahalli', 'Ranigunj Main Road, Secunderabad'],
  ['Bengaluru Urban, Karnataka 560105', 'Chennai, Tamil Nadu 600032', 'Pune, Maharashtra 411019', 'Hyderabad, Telangana 500003'],
  ['Landmark: Behind Toyota Kirloskar Gate No. 3', 'Attn: Purchase Department (Stores)', 'Factory: Shed 9, Phase III', 'India'],
];
const ITEM_NAMES = ['SS 304 flange coupling, 65 mm bore', 'HDPE granules, natural, film grade', 'Annual maintenance contract, CNC machining centre',
  'Cold-rolled steel sheet 1.2 mm, IS 513 CR4', 'Freight and handling, Bengaluru to Chennai', 'Epoxy primer, two-pack, zinc phosphate',
  'Consulting: GST audit of FY 2025-26 and written report', 'Copper winding wire, 22 SWG, class H insulation'];
const REFERENCES = ['SKU KPC-FL-0652, batch B24-1187', 'PO 4500012873 dated 02-09-2026', 'Batch 2609/117, exp. 08/2028', 'Drawing KPC/DRG/118 rev C, heat no. H7731',
  'GRN 88213, vehicle KA-05-MN-4471', 'SKU HDP-NAT-25, lot 26-0912'];
const UNITS = ['kg', 'litre', 'm', 'sqm', 'hour', 'piece', 'km', 'day'];
const NOTES = ['Payment within 30 days of the invoice date by NEFT/RTGS.', 'Interest at 18% a year on payments after the due date.',
  'Goods once dispatched will not be taken back.', 'Subject to Bengaluru jurisdiction only.',
  'E-way bill no. 3310 2287 4419 dated 15-09-2026.', 'Certified that the particulars given above are true and correct.'];
const NUMBERS = ['GST/BLR-07/00007', 'KPC/2026-27/0412', 'INV/26-27/00019', 'TI/MUM/2026/118', 'SVE/25-26/1187', 'DEL/GST/00341', 'CHN-INV/2026/77'];
const EMAILS = ['accounts.receivable@kaveri-precision-components.co.in', 'billing@sahyadri-agro.in', 'finance.team@coromandel-logistics-warehousing.com'];
/** The "contacts" shape's supplier: long address lines, phones as businesses list them, e-mails of up to 75 characters. */
const LONG_ADDRESS_LINES = [
  'Plot No. 47-B & 48, KIADB Industrial Area, 2nd Phase, Bommasandra Jigani Link Road', 'Survey No. 112/3 & 114/1A, Opp. Government Higher Primary School, Hosur Main Road',
  'Unit 1204-1207, 12th Floor, Tower B, Prestige Tech Park Phase II, Outer Ring Road', 'Door No. 14-2-87/A/1, Ground & First Floor, Ranigunj Main Road, Secunderabad',
  'Anekal Taluk, Bengaluru Urban District, Karnataka 560105', 'Near Kanakapura Bus Depot, Behind Toyota Kirloskar Gate No. 3, Bidadi Hobli',
  'Marathahalli Post, Bengaluru, Karnataka 560103, India', 'Factory: Shed 9, Phase III, Peenya Industrial Estate', 'Landmark: Opposite SBI ATM',
];
const PHONES = ['080-27834410', '+91 80 2783 4410 / +91 98450 12345', '+91 98450 12345, +91 98860 54321, 080-2783 4410 (Accounts)', '1800-425-3800 (toll free)',
  '+91-80-2783-4410-ext-2215'];
const LONG_EMAILS = ['accounts.receivables.department@sri-venkateswara-precision-components.co.in', 'billing@sahyadri-agro.in',
  'gst.invoices-and-payments_accounts@coromandel-logistics-warehousing-pvt.com', 'finance.team@coromandel-logistics-warehousing.com'];

export type BusinessShape = 'short' | 'short-dressed' | 'any' | 'contacts';

/** Changes to a drawn invoice: its lines become one short service without an HSN/SAC code; more note lines; its PO number. */
export interface BusinessEdit {
  oneShortLine?: boolean;
  moreNotes?: number;
  poNumber?: string;
}

export interface BusinessCase {
  label: string;
  model: InvoiceDocModel;
  prefs: RenderPrefs;
}

/** A legal name of 40–100 characters ending in its form of company. */
function legalName(rnd: () => number): string {
  const pick = <T,>(xs: readonly T[]): T => xs[Math.floor(rnd() * xs.length)];
  const target = 40 + Math.floor(rnd() * 61);
  const suffix = pick(SUFFIXES);
  const words = [...NAME_WORDS];
  const take = () => words.splice(Math.floor(rnd() * words.length), 1)[0];
  let name = take();
  while (name.length + suffix.length < target) name += ` ${take()}`;
  if (name.length + suffix.length > 100) name = name.slice(0, 100 - suffix.length).replace(/\s+\S*$/, '');
  return name + suffix;
}

function address(rnd: () => number, lines: number): string {
  return ADDRESS_LINES.slice(0, lines).map((choices) => choices[Math.floor(rnd() * choices.length)]).join('\n');
}

/** A line: a rate line with a three-decimal quantity (most), or a fixed amount; amounts from hundreds to crores. */
function item(rnd: () => number, i: number, hsn: boolean, short: boolean): InvoiceItem {
  const pick = <T,>(xs: readonly T[]): T => xs[Math.floor(rnd() * xs.length)];
  const refs = short ? 0 : Math.floor(rnd() * 3);
  const description = [pick(ITEM_NAMES), ...Array.from({ length: refs }, () => pick(REFERENCES))].join('\n');
  const amount = 10 ** (2 + rnd() * 5.7);
  const base = { id: i + 1, description, sortOrder: i, hsnSac: hsn ? pick(['73079990', '39012000', '998719', '72091790']) : '' };
  if (rnd() < 0.2) return { ...base, mode: 'fixed', rate: 0, unit: 'unit', quantity: 1, amount: Math.round(amount * 100) / 100 };
  const quantity = Math.round((1 + rnd() * 4999) * 1000) / 1000;
  const rate = Math.max(0.01, Math.round((amount / quantity) * 100) / 100);
  return { ...base, mode: 'rate', rate, unit: pick(UNITS), quantity, amount: 0 };
}

/** The "contacts" shape's address, phone and e-mail, from their own sequence (the rest of the invoice is the seed's "short" one). */
function supplierContacts(seed: number): { address: string; phone: string; email: string } {
  const rnd = seeded(seed * 104729 + 3);
  const pick = <T,>(xs: readonly T[]): T => xs[Math.floor(rnd() * xs.length)];
  const lines = 1 + (seed % 5);
  const pool = [...LONG_ADDRESS_LINES];
  const address = Array.from({ length: lines }, () => pool.splice(Math.floor(rnd() * pool.length), 1)[0]).join('\n');
  return { address, phone: PHONES[(2 * seed) % PHONES.length], email: seed % 2 ? LONG_EMAILS[0] : pick(LONG_EMAILS) };
}

/**
 * The invoice of a seed in a shape: "short" (1–4 lines, up to five note lines,
 * one bank account, no logo or signature), "short-dressed" (the same with a
 * logo and a signature image) or "any" (1–12 lines, 3–6 note lines, a logo and
 * a signature or not, cancelled or on reverse charge now and then); "contacts" is
 * "short" with a supplier whose address takes 1–5 long lines, whose phone lists
 * up to three numbers and whose e-mail runs up to 75 characters.
 */
export function businessCase(seed: number, shape: BusinessShape, pageSize: 'A4' | 'LETTER', imageUri: string, edit: BusinessEdit = {}): BusinessCase {
  const rnd = seeded(seed * 7919 + 17);
  const pick = <T,>(xs: readonly T[]): T => xs[Math.floor(rnd() * xs.length)];
  const short = shape !== 'any';
  const contacts = shape === 'contacts' ? supplierContacts(seed) : null;
  const lineCount = short ? 1 + Math.floor(rnd() * 4) : 1 + Math.floor(rnd() * 12);
  const noteCount = short ? Math.floor(rnd() * 6) : 3 + Math.floor(rnd() * 4);
  const tax = pick(['igst', 'cgst_sgst', 'utgst'] as const);
  const number = pick(NUMBERS);
  const dressed = shape === 'short-dressed' || (shape === 'any' && rnd() < 0.5);
  const logoKind = dressed ? pick(['mark', 'wordmark'] as const) : null;
  const signature = dressed && (shape === 'short-dressed' || rnd() < 0.5);
  const cancelled = shape === 'any' && rnd() < 0.1;
  const reverseCharge = shape === 'any' && rnd() < 0.15;
  const drawnPo = rnd() < 0.5 ? `PO/${4500000000 + Math.floor(rnd() * 99999)}` : '';
  const poNumber = edit.poNumber ?? drawnPo;
  const supplierName = legalName(rnd);
  const clientName = legalName(rnd);
  const drawn = Array.from({ length: lineCount }, (_, i) => item(rnd, i, rnd() < 0.85, short));
  const items = edit.oneShortLine ? [{ ...drawn[0], description: 'Printing', hsnSac: '' }] : drawn;
  const supplierState = tax === 'utgst' ? '04' : '29';
  const posState = tax === 'igst' ? '33' : supplierState;
  const taxType = tax === 'igst' ? 'igst' : 'cgst_sgst';
  const taxRate = pick([5, 12, 18, 28]);
  const t = computeTotals(items, 0, taxType, taxRate);
  // Drawn in every shape, so that the rest of a "contacts" invoice is its seed's "short" one.
  const usual = { address: address(rnd, 3), email: pick(EMAILS) };
  const vendor: Settings = {
    ...sampleSupplier(true),
    vendorName: supplierName,
    vendorAddress: contacts?.address ?? usual.address,
    vendorEmail: contacts?.email ?? usual.email,
    vendorPhone: contacts?.phone ?? '+91 80 2783 4410',
    vendorGstin: `${supplierState}AABCK1234M1Z${pick(['5', 'Q', 'X'])}`,
    vendorStateCode: supplierState,
    signatoryName: 'Raghavendra Subramanian',
    signatoryDesignation: 'Authorised Signatory',
  };
  const bank: BankAccount = {
    id: 1, label: 'Current account', bankName: 'State Bank of India', accountName: supplierName, accountNo: '38291047765', branch: 'Peenya Industrial Estate',
    ifsc: 'SBIN0040422', isDefault: true,
  };
  const invoice: Invoice = {
    id: 1, number, seriesId: 1, invoiceDate: '2026-09-15', dueDate: '2026-10-15', clientId: 1, clientName,
    clientAddress: address(rnd, short ? 4 : 3 + Math.floor(rnd() * 2)), clientGstin: `${posState}AAFCS5678K1Z${pick(['2', 'D', 'M'])}`, poNumber,
    placeOfSupplyStateCode: posState, subtotal: t.subtotal, discount: t.discount, taxType, taxRate, cgstAmount: t.cgst, sgstAmount: t.sgst, igstAmount: t.igst,
    total: t.total, amountInWords: amountInWords(t.total), bankAccountId: 1, bankSnapshot: JSON.stringify(bank), signaturePath: null,
    notes: [...NOTES.slice(0, noteCount), ...NOTES.slice(0, edit.moreNotes ?? 0)].join('\n'), status: cancelled ? 'cancelled' : 'issued', createdAt: '2026-09-15T04:30:00Z', updatedAt: '2026-09-15T04:30:00Z',
    docType: 'tax_invoice', reverseCharge, vendorSnapshot: JSON.stringify(vendor), snapshotOrigin: 'issued', cancelledAt: cancelled ? '2026-09-20T04:30:00Z' : null,
    cancelReason: '', archivedPdfSha256: null, renderPrefs: '', items,
  };
  const model = buildInvoiceDocModel({
    invoice, vendor, appVersion: '0.0.0-test',
    logo: logoKind ? {
      dataUri: imageUri, width: logoKind === 'mark' ? 32 : 128, height: 32, aspect: logoKind === 'mark' ? 1 : 4, density: 0.5,
      kind: logoKind === 'mark' ? 'mark' : 'wordmark', includesName: logoKind === 'wordmark', hasKnockout: false,
    } : undefined,
    signatureDataUri: signature ? imageUri : undefined,
  });
  const label = `business ${shape} seed ${seed}: ${pageSize}${contacts ? `, address ${contacts.address.split('\n').length} lines, phone ${contacts.phone.length}, e-mail ${contacts.email.length}` : ''}, ${number}, ${items.length} lines, ${noteCount + (edit.moreNotes ?? 0)} notes, ${tax}${logoKind ? `, logo ${logoKind}` : ''}`
    + `${signature ? ', signature' : ''}${cancelled ? ', cancelled' : ''}${reverseCharge ? ', reverse charge' : ''}, names ${supplierName.length}/${clientName.length}`;
  return { label, model, prefs: { ...defaultRenderPrefs(), pageSize, logo: { show: Boolean(logoKind) } } };
}
