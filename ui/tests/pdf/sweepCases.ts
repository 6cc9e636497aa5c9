// Generated invoices for the plan-against-page sweep: drawn from a fixed seed,
// so a run checks the same invoices every time.
import type { NNode, NPage } from '../../src/pdf/audit/normalize';
import { fixtureInvoice, sampleSupplier } from '../../src/pdf/fixtures/selftestFixtures';
import { SCRIPT_SAMPLES } from '../../src/pdf/fixtures/scriptSamples';
import { buildInvoiceDocModel, type InvoiceDocModel } from '../../src/pdf/model/docModel';
import { plannedPages, type PlannedFlow } from '../../src/pdf/templates/pagePlan';
import { defaultRenderPrefs, type RenderPrefs } from '../../src/pdf/model/renderPrefs';
import { computeTotals } from '../../src/invoice/money';
import { amountInWords } from '../../src/invoice/words';
import type { BankAccount, Invoice } from '../../src/invoice/types';

/** A small, fixed pseudo-random sequence (mulberry32). */
export function seeded(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const DESCRIPTIONS = ['Website maintenance, September 2026', 'Logo design and brand guide', 'Annual hosting and domain renewal', 'Search listing set-up',
  'Quarterly audit of accounts and filings for the financial year', 'Site visit', 'Consulting: process review, findings and a written report with recommendations', 'Printing'];
const NOTES = ['Payment within 30 days of the invoice date.', 'Thank you for your business.', 'Goods once sold are not returned.', 'Interest at 18% a year on late payments.', 'Subject to Bengaluru jurisdiction.'];
const LONG_ADDRESS = 'Unit 1204, Tower B, Prestige Tech Park Phase II, Outer Ring Road, Marathahalli, Bengaluru, Karnataka 560103';
const SECOND_BANK: BankAccount = { id: 2, label: 'Savings', bankName: 'Second Example Bank', accountName: 'Selftest Studio', accountNo: '998877665544', branch: 'Indiranagar', ifsc: 'SEXB0004321', isDefault: false };

export interface SweepCase {
  label: string;
  model: InvoiceDocModel;
  prefs: RenderPrefs;
}

/** The invoice of a seed: number length 1–16, 1–8 lines, 0–5 note lines, 1–2 banks, logo none/mark/wordmark, signature or not, long address, Indian script, A4 or Letter. */
export function sweepCase(seed: number, imageUri: string, lineCount?: number): SweepCase {
  const rnd = seeded(seed);
  const pick = <T,>(xs: readonly T[]): T => xs[Math.floor(rnd() * xs.length)];
  const numberLength = 1 + Math.floor(rnd() * 16);
  const number = 'INV/2026-27/0001'.slice(-numberLength).replace(/^[/-]/, '1');
  // Drawn even when the line count is given, so the rest of the invoice is the seed's either way.
  const drawnLines = 1 + Math.floor(rnd() * 8);
  const lines = lineCount ?? drawnLines;
  const notes = Math.floor(rnd() * 6);
  const banks = 1 + Math.floor(rnd() * 2);
  const logo = pick(['none', 'mark', 'wordmark'] as const);
  const signature = rnd() < 0.5;
  const longAddress = rnd() < 0.3;
  const script = rnd() < 0.2 ? pick(SCRIPT_SAMPLES) : null;
  const pageSize = rnd() < 0.5 ? 'A4' : 'LETTER';
  const base = fixtureInvoice(number, lines, true);
  const items = base.items.map((it, i) => ({ ...it, description: DESCRIPTIONS[(i + seed) % DESCRIPTIONS.length] }));
  const t = computeTotals(items, 0, base.taxType, base.taxRate);
  const invoice: Invoice = {
    ...base, items, subtotal: t.subtotal, cgstAmount: t.cgst, sgstAmount: t.sgst, igstAmount: t.igst, total: t.total, amountInWords: amountInWords(t.total),
    notes: NOTES.slice(0, notes).join('\n'),
    clientName: script ? script.text : base.clientName,
    clientAddress: longAddress ? LONG_ADDRESS : base.clientAddress,
  };
  const vendor = sampleSupplier(true);
  const model = buildInvoiceDocModel({
    invoice, vendor, appVersion: '0.0.0-test',
    logo: logo === 'none' ? undefined : {
      dataUri: imageUri, width: logo === 'mark' ? 32 : 128, height: 32, aspect: logo === 'mark' ? 1 : 4, density: 0.5,
      kind: logo === 'mark' ? 'mark' : 'wordmark', includesName: logo === 'wordmark', hasKnockout: false,
    },
    signatureDataUri: signature ? imageUri : undefined,
  });
  if (banks === 2 && model.bank) model.bank = { ...model.bank, lines: [...model.bank.lines, ['Also', `${SECOND_BANK.bankName} ${SECOND_BANK.accountNo} ${SECOND_BANK.ifsc}`]] };
  const label = `seed ${seed}: ${pageSize}, number ${number}, ${lines} lines, ${notes} notes, ${banks} banks, logo ${logo}${signature ? ', signature' : ''}${longAddress ? ', long address' : ''}${script ? `, ${script.script}` : ''}`;
  return { label, model, prefs: { ...defaultRenderPrefs(), pageSize, logo: { show: true } } };
}

/** Supplier phones as businesses list them, with extensions and several numbers, by their length in characters. */
export const CONTACT_PHONES = {
  15: '+91 98450 12345',
  90: '+91 94470 00001 / +91 94470 00002 / Mobile +91 94470 00003 (Sales), Fax: +91 080 2345 6789',
  126: '+91 80 2783 4410 ext. 2215 / +91 98450 12345 (Accounts), +91 98860 54321 (Sales), 1800-425-1234 (toll free), Fax 080-2783 4499',
  158: '+91 80 2783 4410 ext 2215 / +91 80 2783 4411 ext 216, Mobile +91 98450 12345 (Accounts), +91 98860 54321 (Sales), 1800-425-1234 (toll free), Fax 080-2783 4499',
} as const;
/** Supplier e-mails by their length in characters. */
export const CONTACT_EMAILS = {
  30: 'billing@sahyadri-agro-foods.in',
  90: 'accounts.receivables.department.mumbai.warehouse@mahalakshmi-wholesale-merchandisers.co.in',
} as const;

/** The invoice of a seed with the supplier's phone and e-mail given, on the paper given. */
export function contactsCase(seed: number, imageUri: string, phone: string, email: string, pageSize: RenderPrefs['pageSize']): SweepCase {
  const c = sweepCase(seed, imageUri);
  const model = { ...c.model, supplier: { ...c.model.supplier, phone, email } };
  const label = `${c.label.replace(/^seed (\d+): [A-Z0-9]+/, `seed $1: ${pageSize}`)}, phone ${phone.length}, e-mail ${email.length}`;
  return { label, model, prefs: { ...c.prefs, pageSize } };
}

/** Planned block heights a plan names: the closing block and the table rows. */
export function plannedHeights(plan: unknown): Record<string, number> {
  const out: Record<string, number> = {};
  const p = (plan ?? {}) as { closingH?: unknown; table?: { rowHeights?: unknown }; rowHeights?: unknown };
  if (typeof p.closingH === 'number') out.closing = p.closingH;
  const rows = Array.isArray(p.table?.rowHeights) ? p.table.rowHeights : Array.isArray(p.rowHeights) ? p.rowHeights : [];
  (rows as number[]).forEach((h, i) => { out[`tbl-row-${i}`] = h; });
  return out;
}

/** The pages a plan's flow of blocks takes on pages `contentHeight` high, when the plan gives its flow. */
export function plannedPageCount(plan: unknown, contentHeight: number): number | undefined {
  const flow = (plan as { flow?: PlannedFlow } | null | undefined)?.flow;
  return flow ? plannedPages(flow, contentHeight) : undefined;
}

/** The drawn height of each named block (the first time it is drawn). */
export function drawnHeights(layout: readonly NPage[]): Record<string, number> {
  const out: Record<string, number> = {};
  const visit = (n: NNode) => {
    if (n.id && out[n.id] === undefined && !n.fixed) out[n.id] = n.box.h;
    n.children.forEach(visit);
  };
  layout.forEach((p) => p.nodes.forEach(visit));
  return out;
}
