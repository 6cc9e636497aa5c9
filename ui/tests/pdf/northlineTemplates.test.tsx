// The northline family: purple-pop's narrow or full table and its asterisk,
// citrus-split's number columns inside the stripe and its client block, the
// substitute faces at 96 % of their design size, and the tightest look each
// takes only when nothing else keeps a short invoice on one page.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { renderInvoiceLaidOut, renderInvoicePdf, frameForPrefs } from '../../src/pdf/assembly/renderInvoicePdf';
import { fixtureInvoice, sampleSupplier } from '../../src/pdf/fixtures/selftestFixtures';
import { computeTotals } from '../../src/invoice/money';
import { buildInvoiceDocModel, type InvoiceDocModel } from '../../src/pdf/model/docModel';
import { defaultRenderPrefs, type RenderPrefs } from '../../src/pdf/model/renderPrefs';
import { setActiveScale, DEFAULT_SCALE } from '../../src/pdf/model/typography';
import { withUserFamilies } from '../../src/pdf/model/userFonts';
import { inTightestForm } from '../../src/pdf/kit/tighterForm';
import { planPurplePop, PURPLE_POP_ROLES, type PurplePopPlan } from '../../src/pdf/templates/purplePop';
import { CITRUS, CITRUS_ROLES, citrusNumberColumns, planCitrus, type CitrusPlan } from '../../src/pdf/templates/citrusSplit';
import type { Invoice, InvoiceItem } from '../../src/invoice/types';
import type { NNode } from '../../src/pdf/audit/normalize';
import { SCRIPT_SAMPLES } from '../../src/pdf/fixtures/scriptSamples';
import { drawnLines, inkBottom, inkTop } from './inkUnder';
import { fonts } from './setup';

beforeAll(fonts);

const prefs = (templateId: string, pageSize: 'A4' | 'LETTER' = 'A4'): RenderPrefs => ({ ...defaultRenderPrefs(), templateId, pageSize });

function model(items: InvoiceItem[], edit: Partial<Invoice> = {}): InvoiceDocModel {
  const base = fixtureInvoice('NL/2026-001', 1, true);
  const t = computeTotals(items, 0, base.taxType, base.taxRate);
  const invoice = { ...base, items, subtotal: t.subtotal, cgstAmount: t.cgst, sgstAmount: t.sgst, igstAmount: t.igst, total: t.total, ...edit };
  return buildInvoiceDocModel({ invoice, vendor: sampleSupplier(true), appVersion: '0.0.0-test' });
}

const item = (i: number, description: string, extra: Partial<InvoiceItem> = {}): InvoiceItem => ({
  id: i + 1, description, mode: 'fixed', rate: 0, unit: 'hour', quantity: 1, amount: 1500, sortOrder: i, hsnSac: '', ...extra,
});
const short = (n: number) => Array.from({ length: n }, (_, i) => item(i, `Design review ${i + 1}`));

function withScale<T>(roles: typeof PURPLE_POP_ROLES, fn: () => T): T {
  setActiveScale(roles);
  try {
    return fn();
  } finally {
    setActiveScale(DEFAULT_SCALE);
  }
}
const purplePlan = (m: InvoiceDocModel, size: 'A4' | 'LETTER' = 'A4'): PurplePopPlan =>
  withScale(PURPLE_POP_ROLES, () => planPurplePop(m, frameForPrefs(prefs('purple-pop', size)), null, false));
const citrusPlan = (m: InvoiceDocModel, size: 'A4' | 'LETTER' = 'A4'): CitrusPlan =>
  withScale(CITRUS_ROLES, () => planCitrus(m, frameForPrefs(prefs('citrus-split', size)), null, false));

describe('purple-pop table mode', () => {
  it.each([
    ['two short lines', true, short(2)],
    ['three short lines', true, short(3)],
    ['a fourth line', false, short(4)],
    ['a line that wraps to three lines', false, [item(0, 'Design review'), item(1, 'Brand workshop with the founders, the marketing team and the agency over two full days')]],
  ])('%s: narrow %s', async (_label, narrow, items) => {
    const m = model(items);
    const p = purplePlan(m);
    expect(p.narrow).toBe(narrow);
    expect(p.asterisk !== null).toBe(narrow);
    expect(p.tableLeft).toBe(narrow ? 122.1 : 4.7);
  });

  it('draws the narrow table and the asterisk with no error finding', async () => {
    const r = await renderInvoicePdf({ model: model(short(2)), prefs: prefs('purple-pop') });
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
  });
});

// The wordmark's ink reaches below its line; a client with no address line or one leaves the client
// column shorter than that: the rule and the dates under it keep clear of the ink on both papers.
describe('purple-pop wordmark', () => {
  it.each([
    ['LETTER', 14, ''],
    ['LETTER', 3, '4th Floor, Lakeview Towers'],
    ['A4', 3, ''],
  ] as const)('on %s, %i lines, client address "%s": nothing drawn over it', async (pageSize, lines, clientAddress) => {
    const base = fixtureInvoice('INV/2026-27/0014', lines, true);
    const m = buildInvoiceDocModel({ invoice: { ...base, invoiceDate: '2026-09-02', clientAddress }, vendor: sampleSupplier(true), appVersion: '0.0.0-test' });
    const r = await renderInvoiceLaidOut({ model: m, prefs: prefs('purple-pop', pageSize) });
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
    const nodes: NNode[] = [];
    const visit = (n: NNode) => {
      nodes.push(n);
      n.children.forEach(visit);
    };
    r.layout[0].nodes.forEach(visit);
    const line = nodes.find((n) => n.type === 'text' && n.text === 'Invoice')!.lines![0];
    const inkBottom = line.y + (line.ink?.bottom ?? line.h);
    const rule = nodes.find((n) => n.type === 'view' && Math.abs(n.box.h - 1.5) < 0.01 && n.box.w > 200 && n.box.y > line.y)!;
    expect(rule.box.y).toBeGreaterThanOrEqual(inkBottom);
  });
});

describe('northline faces', () => {
  it('draws Gotham roles at 96 % in the substitute and at the design size in an imported face', async () => {
    expect(PURPLE_POP_ROLES.totalLabel.size).toBe(12.48);
    expect(CITRUS_ROLES.tableSub.size).toBe(9);
    const imported = await withUserFamilies(new Map([['Gotham', 'user:Gotham:0a1b2c3d']]), async () => PURPLE_POP_ROLES.totalLabel.size);
    expect(imported).toBe(13);
    expect(PURPLE_POP_ROLES.wordmark.size).toBe(94.07);
  });
});

describe('citrus-split number columns', () => {
  it.each([
    ['needs that fit', { qty: 40, rate: 85, amount: 95 }],
    ['a wide quantity, rate and amount (120.5 sqft, ₹1,25,000.00, ₹12,50,000.00)', { qty: 70, rate: 92, amount: 101 }],
  ])('%s: amount first, the three fill the stripe', (_label, needs) => {
    const w = citrusNumberColumns(needs);
    expect(w.qty + w.rate + w.amount).toBeCloseTo(CITRUS.stripe, 6);
    expect(w.amount).toBeGreaterThanOrEqual(Math.max(90, needs.amount));
    expect(w.rate).toBeGreaterThanOrEqual(80);
  });

  it('shares the stripe in proportion to needs far beyond it, so the quantity keeps a readable width', () => {
    const needs = { qty: 120, rate: 120, amount: 130 };
    const w = citrusNumberColumns(needs);
    expect(w.qty + w.rate + w.amount).toBeCloseTo(CITRUS.stripe, 6);
    expect(w.qty / needs.qty).toBeCloseTo(w.amount / needs.amount, 1);
    expect(w.qty).toBeGreaterThan(needs.qty / 2);
  });

  it('keeps lakh-size figures inside the stripe', async () => {
    const items = [
      item(0, 'Flooring', { mode: 'rate', unit: 'sqft', quantity: 120.5, rate: 125000, amount: 0 }),
      item(1, 'Survey', { amount: 1250000 }),
    ];
    const m = model(items);
    const p = citrusPlan(m);
    expect(p.numbers.qty + p.numbers.rate + p.numbers.amount).toBeCloseTo(CITRUS.stripe, 6);
    expect(p.numbers.amount).toBeGreaterThanOrEqual(90);
    for (const size of ['A4', 'LETTER'] as const) {
      const r = await renderInvoicePdf({ model: m, prefs: prefs('citrus-split', size) });
      expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
    }
  });
});

describe('citrus-split client block', () => {
  it('stands beside the totals when the invoice fits, and under the header when even full compression does not', () => {
    const few = citrusPlan(model(short(1), { notes: '' }));
    expect(few.clientAbove).toBe(false);
    const many = citrusPlan(model(short(12)));
    expect(many.clientAbove).toBe(true);
  });

  it('draws both placements with no error finding', async () => {
    for (const m of [model(short(1), { notes: '' }), model(short(12))]) {
      const r = await renderInvoicePdf({ model: m, prefs: prefs('citrus-split') });
      expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
    }
  });
});

describe('northline terms', () => {
  const longNotes = Array.from({ length: 9 }, (_, i) => `Term ${i + 1}: payment by bank transfer within thirty days of the invoice date`).join('\n');

  it.each([
    ['purple-pop', (m: InvoiceDocModel) => purplePlan(m).termsBeside],
    ['citrus-split', (m: InvoiceDocModel) => citrusPlan(m).termsBeside],
  ] as const)('%s keeps two short notes beside the signature and lets long notes flow as a list', async (id, beside) => {
    expect(beside(model(short(2)))).toBe(true);
    const long = model(short(2), { notes: longNotes });
    expect(beside(long)).toBe(false);
    const r = await renderInvoicePdf({ model: long, prefs: prefs(id) });
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
  });
});

describe('northline tightest look', () => {
  const png = `data:image/png;base64,${readFileSync(resolve(__dirname, '../../public/brand/favicon-32.png')).toString('base64')}`;
  const lines = [
    item(0, 'Website maintenance, September 2026', { hsnSac: '998397' }),
    item(1, 'Logo design and brand guide', { hsnSac: '998397' }),
    item(2, 'Annual hosting and domain renewal', { hsnSac: '998397' }),
    item(3, 'Search listing set-up', { hsnSac: '998397' }),
  ];
  // Four signed lines with two notes: the compact look keeps them on an A4 page; a Letter page needs the tightest look.
  const notes = model(lines, { notes: 'Payment within 30 days of the invoice date.\nThank you for your business.' });
  const signed: InvoiceDocModel = { ...notes, signature: { ...notes.signature, dataUri: png } };
  const tightestOf = {
    'purple-pop': (size: 'A4' | 'LETTER') => purplePlan(signed, size).look.amountRole === 'amountTight',
    'citrus-split': (size: 'A4' | 'LETTER') => citrusPlan(signed, size).look.titleRole === 'titleTight',
  };

  it.each(Object.entries(tightestOf))('%s takes it only in the tightest form, and only where no other look keeps the invoice on one page', async (_id, tightest) => {
    expect([tightest('A4'), tightest('LETTER')]).toEqual([false, false]);
    expect(await inTightestForm(async () => [tightest('A4'), tightest('LETTER')])).toEqual([false, true]);
  });
});

// A supplier's name in a script of India: its last line's marks may reach under its box toward what
// stands under it (the GSTIN's ink, or the gap over the next block), so the header takes only the
// room the lines' own marks need, and an invoice the old leading kept to a page still keeps to it.
// A line of one word sits higher under the line over it (no space in the Latin face sets its
// baseline), so the name's lines keep clear of one another whatever the room under the box.
describe('northline supplier names in a script of India', () => {
  const sample = (script: string) => SCRIPT_SAMPLES.find((s) => s.script === script)!.text;
  const wordsOf = (text: string, n: number) => Array.from({ length: n }, (_, i) => text.split(' ')[i % text.split(' ').length]).join(' ');
  const supplierModel = (name: string, lines: number, registered: boolean, signatory?: string) => {
    const vendor = { ...sampleSupplier(registered), vendorName: name, ...(signatory ? { signatoryName: signatory } : {}) };
    const invoice = { ...fixtureInvoice('SC/2026-010', lines, registered), vendorSnapshot: JSON.stringify(vendor) };
    return buildInvoiceDocModel({ invoice, vendor, appVersion: '0.0.0-test' });
  };

  it.each([
    ['purple-pop', 'LETTER', 'Devanagari', 9, 14, 2],
    ['citrus-split', 'LETTER', 'Malayalam', 7, 3, 1],
  ] as const)('%s on %s: a %s name of %i words, signed in the script, %i lines, takes %i page(s)', async (templateId, pageSize, script, words, lines, pages) => {
    const m = supplierModel(wordsOf(sample(script), words), lines, true, sample(script));
    const r = await renderInvoicePdf({ model: m, prefs: prefs(templateId, pageSize) });
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
    expect(r.pages).toBe(pages);
  });

  it.each([
    ['purple-pop', 'Malayalam', true],
    ['purple-pop', 'Kannada', false],
    ['citrus-split', 'Tamil', true],
  ] as const)('%s: a %s name over several lines (registered: %s) keeps its lines clear of one another and of the ink under it', async (templateId, script, registered) => {
    const name = `${sample(script)} ${sample(script)} ${sample(script)}`;
    const r = await renderInvoiceLaidOut({ model: supplierModel(name, 3, registered), prefs: prefs(templateId) });
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
    const lines = drawnLines(r.layout, true);
    const named = lines.filter((l) => l.node.text === name && l.y < 300);
    expect(named.length).toBeGreaterThanOrEqual(3);
    named.slice(1).forEach((b, i) => expect(inkTop(b) - inkBottom(named[i]), `"${named[i].text}" over "${b.text}"`).toBeGreaterThanOrEqual(0));
    const last = named[named.length - 1];
    const under = lines.filter((b) => b.y > last.y + 0.5 && Math.min(last.x + last.w, b.x + b.w) - Math.max(last.x, b.x) > 0.5);
    for (const b of under) expect(inkTop(b) - inkBottom(last), `"${last.text}" over "${b.text}"`).toBeGreaterThanOrEqual(0);
  });
});
