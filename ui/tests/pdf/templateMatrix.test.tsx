// Every drawn template over a few invoices that stress it differently: no
// exception, no "error" finding of the layout audit, and the same bytes and
// fingerprint on a second render. One table of ids × page sizes × cases.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { renderInvoicePdf } from '../../src/pdf/assembly/renderInvoicePdf';
import { fixtureInvoice, sampleSupplier } from '../../src/pdf/fixtures/selftestFixtures';
import { buildInvoiceDocModel, type InvoiceDocModel } from '../../src/pdf/model/docModel';
import { defaultRenderPrefs, type RenderPrefs } from '../../src/pdf/model/renderPrefs';
import type { Invoice, Settings } from '../../src/invoice/types';
import { computeTotals, linePaise } from '../../src/invoice/money';
import { amountInWords } from '../../src/invoice/words';
import { fonts } from './setup';

beforeAll(fonts);

/** The template ids under test: add an id here when its template is drawn. */
const TEMPLATE_IDS = [
  'classic',
  'linea', 'monogram', 'serenity', 'purple-pop', 'citrus-split',
  'crimson-grid', 'tangerine-ledger', 'slate-band', 'teal-swoosh', 'cobalt-stripe', 'highlighter', 'marble', 'monolith',
];

const logo: InvoiceDocModel['logo'] = {
  dataUri: `data:image/png;base64,${readFileSync(resolve(__dirname, '../../public/brand/favicon-32.png')).toString('base64')}`,
  width: 32, height: 32, aspect: 1, density: 0.5, kind: 'mark', includesName: false, hasKnockout: false,
};

function model(lines: number, registered: boolean, edit: Partial<Invoice> = {}, withLogo = false): InvoiceDocModel {
  const invoice = { ...fixtureInvoice('M/2026-001', lines, registered), ...edit };
  return buildInvoiceDocModel({ invoice, vendor: sampleSupplier(registered), logo: withLogo ? logo : undefined, appVersion: '0.0.0-test' });
}

interface Case {
  name: string;
  model: () => InvoiceDocModel;
  /** Render twice and compare bytes and fingerprint. */
  repeat?: boolean;
}

const CASES: Case[] = [
  { name: '3 lines, tax invoice, no logo', model: () => model(3, true), repeat: true },
  { name: '60 lines', model: () => model(60, true) },
  { name: 'cancelled, with a PO number, no due date', model: () => model(2, true, { status: 'cancelled', poNumber: 'PO-7781', dueDate: '' }) },
  { name: 'no HSN/SAC codes', model: () => model(4, true, { items: fixtureInvoice('x', 4, false).items }) },
  { name: 'with a logo', model: () => model(3, true, {}, true) },
  { name: 'unregistered supplier', model: () => model(5, false) },
];

const PAGE_SIZES = ['A4', 'LETTER'] as const;

const prefs = (templateId: string, pageSize: 'A4' | 'LETTER'): RenderPrefs => ({ ...defaultRenderPrefs(), templateId, pageSize, logo: { show: true } });

describe.each(TEMPLATE_IDS.flatMap((id) => PAGE_SIZES.map((size) => [id, size] as const)))('template %s on %s', (id, pageSize) => {
  it.each(CASES)('$name', async (c) => {
    const m = c.model();
    const r = await renderInvoicePdf({ model: m, prefs: prefs(id, pageSize) });
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
    expect(r.pages).toBeGreaterThan(0);
    if (c.repeat) {
      const again = await renderInvoicePdf({ model: m, prefs: prefs(id, pageSize) });
      expect(again.fingerprint).toBe(r.fingerprint);
      expect(Buffer.from(again.bytes).equals(Buffer.from(r.bytes))).toBe(true);
    }
  });
});

// ---------------------------------------------------------------------------
// The layout rules over invoices that used to break them: every amount printed
// whole (its full text is in the PDF's text), the invoice number and GSTINs
// searchable, no error finding (no overlap, no overflow, no header alone at a
// page foot), and ordinary short invoices on one page.

const LONG_SUPPLIER = 'Sri Venkateshwara Enterprises and Consultancy Services Private Limited';
const LONG_EMAIL = 'accounts.receivable.department@venkateshwara-consultancy-services.example.com';
const ROW_400 = 'Comprehensive consulting engagement covering discovery, design, build and review '.repeat(5).slice(0, 400);

function withTotals(inv: Invoice): Invoice {
  const t = computeTotals(inv.items, inv.discount, inv.taxType, inv.taxRate);
  return { ...inv, subtotal: t.subtotal, cgstAmount: t.cgst, sgstAmount: t.sgst, igstAmount: t.igst, total: t.total, amountInWords: amountInWords(t.total) };
}

/** The first line takes what brings the total to ₹99,99,99,99,999.99 at 18 % (9 % + 9 %). */
function largestTotal(inv: Invoice): Invoice {
  const rest = inv.items.slice(1).reduce((s, it) => s + linePaise(it), 0);
  const first = { ...inv.items[0], mode: 'fixed' as const, amount: (8_474_576_271_185 - rest) / 100 };
  const out = withTotals({ ...inv, items: [first, ...inv.items.slice(1)] });
  expect(out.total).toBe(99_999_999_999.99);
  return out;
}

function hardModel(invoice: Invoice, vendor: Partial<Settings> = {}, withLogo?: InvoiceDocModel['logo']): InvoiceDocModel {
  const supplier = { ...sampleSupplier(true), ...vendor };
  return buildInvoiceDocModel({ invoice: { ...invoice, vendorSnapshot: JSON.stringify(supplier) }, vendor: supplier, logo: withLogo, appVersion: '0.0.0-test' });
}

const HARD: Array<{ name: string; model: () => InvoiceDocModel }> = [
  { name: 'a ₹99,99,99,99,999.99 total over 3 lines', model: () => hardModel(largestTotal(fixtureInvoice('M/2026-001', 3, true))) },
  { name: 'one row and a ₹99,99,99,99,999.99 total', model: () => hardModel(largestTotal(fixtureInvoice('M/2026-001', 1, true))) },
  {
    name: 'a rate of ₹99,99,999.99 per 9999.999 "Metric Tonne"',
    model: () => {
      const inv = fixtureInvoice('M/2026-001', 1, true);
      return hardModel(withTotals({ ...inv, items: [{ ...inv.items[0], mode: 'rate', rate: 9_999_999.99, quantity: 9999.999, unit: 'Metric Tonne' }] }));
    },
  },
  {
    name: 'a ₹99,99,99,99,999.99 total beside a long PO number',
    model: () => hardModel({ ...largestTotal(fixtureInvoice('M/2026-001', 1, true)), poNumber: 'PO/KSCMF/2026/PROC/0004512' }),
  },
  {
    name: 'a 400-character first row',
    model: () => {
      const inv = fixtureInvoice('M/2026-001', 3, true);
      return hardModel({ ...inv, items: inv.items.map((it, i) => (i === 0 ? { ...it, description: ROW_400 } : it)) });
    },
  },
  {
    name: 'long names, e-mail address and PO number',
    model: () => hardModel(
      { ...fixtureInvoice('M/2026-001', 2, true), clientName: 'Karnataka State Cooperative Marketing Federation of Agricultural Producers Limited', poNumber: 'PO/KSCMF/2026/PROC/0004512' },
      { vendorName: LONG_SUPPLIER, vendorEmail: LONG_EMAIL },
    ),
  },
];

/** The PDF's text as pdftotext reads it, with every white space removed. */
function pdfText(bytes: Uint8Array): string {
  const dir = mkdtempSync(join(tmpdir(), 'matrix-'));
  try {
    const file = join(dir, 'doc.pdf');
    writeFileSync(file, bytes);
    const out = spawnSync('pdftotext', [file, '-'], { encoding: 'utf8' });
    if (out.status !== 0) throw new Error(`pdftotext failed: ${out.stderr}`);
    return out.stdout.replace(/\s+/g, '');
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

/** Texts that must be printed whole and stay searchable: the amounts, the invoice number and the GSTINs. */
function searchable(m: InvoiceDocModel): string[] {
  const t = m.totals;
  return [t.subtotalText, t.taxableText, t.totalText, ...t.taxRows.map((l) => l.amountText), m.meta.number, m.supplier.gstin, m.client.gstin]
    .filter((s): s is string => Boolean(s))
    .map((s) => s.replace(/\s+/g, ''));
}

describe.each(TEMPLATE_IDS.flatMap((id) => PAGE_SIZES.map((size) => [id, size] as const)))('template %s on %s, hard invoices', (id, pageSize) => {
  it.each(HARD)('$name: no error finding, every amount whole', async (c) => {
    const m = c.model();
    const r = await renderInvoicePdf({ model: m, prefs: prefs(id, pageSize) });
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
    const text = pdfText(r.bytes);
    for (const s of searchable(m)) expect(text, s).toContain(s);
    for (const it of m.items) expect(text, it.priceText).toContain((it.priceText ?? it.amountText).replace(/\s+/g, ''));
    // A name or an address may be cut in a footer; an amount never is.
    expect(text).not.toMatch(/₹[\d,.]*…/);
  });
});

describe('a logo that includes the business name', () => {
  const nameLogo: InvoiceDocModel['logo'] = { ...logo!, aspect: 4, kind: 'wordmark', includesName: true };
  it.each(TEMPLATE_IDS)('%s does not repeat the supplier name beside it', async (id) => {
    const name = 'Quillon Fabrications';
    const m = hardModel(fixtureInvoice('M/2026-001', 2, true), { vendorName: name });
    const withLogo = { ...m, logo: nameLogo };
    const count = (t: string) => t.split(name.replace(/\s+/g, '')).length - 1;
    const plain = count(pdfText((await renderInvoicePdf({ model: m, prefs: prefs(id, 'A4') })).bytes));
    const shown = count(pdfText((await renderInvoicePdf({ model: withLogo, prefs: prefs(id, 'A4') })).bytes));
    // The logo replaces the name where it stands beside it; the footer and the contact lines keep theirs.
    expect(shown).toBeLessThanOrEqual(plain);
  });
});

// Ordinary short invoices: one to three lines of one-line descriptions, two short notes,
// one bank account and a signatory, with and without a logo.
const SHORT_DESCRIPTIONS = ['Website maintenance, September 2026', 'Logo design and brand guide', 'Annual hosting and domain renewal', 'Search listing set-up'];

function ordinary(lines: number, withLogo?: InvoiceDocModel['logo'], number = 'M/2026-001'): InvoiceDocModel {
  const inv = fixtureInvoice(number, lines, true);
  const items = inv.items.map((it, i) => ({ ...it, description: SHORT_DESCRIPTIONS[i] }));
  return hardModel(withTotals({ ...inv, items, notes: 'Payment within 30 days.\nThank you for your business.' }), {}, withLogo);
}

const SHORT: Array<{ name: string; model: () => InvoiceDocModel }> = [
  { name: 'one line', model: () => ordinary(1) },
  { name: 'one line with a logo', model: () => ordinary(1, logo) },
  { name: 'two lines', model: () => ordinary(2) },
  { name: 'three lines', model: () => ordinary(3) },
  { name: 'three lines with a logo', model: () => ordinary(3, logo) },
  // The financial-year form of a number, long enough to change how the invoice data is laid out.
  { name: 'one line numbered INV/2026-27/0001', model: () => ordinary(1, undefined, 'INV/2026-27/0001') },
  { name: 'two lines numbered INV/2026-27/0001', model: () => ordinary(2, undefined, 'INV/2026-27/0001') },
];

describe.each(TEMPLATE_IDS.flatMap((id) => PAGE_SIZES.map((size) => [id, size] as const)))('template %s on %s, short invoices', (id, pageSize) => {
  for (const c of SHORT) {
    const key = `${id} ${pageSize} ${c.name}`;
    it(`${c.name} fits one page`, async () => {
      const r = await renderInvoicePdf({ model: c.model(), prefs: prefs(id, pageSize) });
      expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
      expect(r.pages, key).toBe(1);
    });
  }
});

describe('classic keeps a short invoice with a logo and a signature on one page', () => {
  const wordmark: InvoiceDocModel['logo'] = { ...logo!, width: 128, aspect: 4, kind: 'wordmark', includesName: true };
  const signed = (lines: number): InvoiceDocModel => {
    const m = ordinary(lines, wordmark, 'INV/2026-27/0001');
    return { ...m, notesLines: ['Payment within 30 days of the invoice date.', 'Thank you for your business.'], signature: { ...m.signature, dataUri: logo!.dataUri } };
  };
  it.each(PAGE_SIZES.flatMap((size) => [1, 2, 3, 4].map((lines) => [size, lines] as const)))('%s, %i lines', async (pageSize, lines) => {
    const r = await renderInvoicePdf({ model: signed(lines), prefs: prefs('classic', pageSize) });
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
    expect(r.pages).toBe(1);
  });
});
