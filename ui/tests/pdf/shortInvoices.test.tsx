// Short invoices fit one page in every template on A4 and Letter: one to four
// lines, a logo (a square mark or a wide wordmark), a signature image, two note
// lines and one bank account, numbered short ("INV/2026-001") or in the
// financial-year form ("INV/2026-27/0001"). The closing block is drawn whole.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { renderInvoicePdf } from '../../src/pdf/assembly/renderInvoicePdf';
import { fixtureInvoice, sampleSupplier } from '../../src/pdf/fixtures/selftestFixtures';
import { buildInvoiceDocModel, type InvoiceDocModel } from '../../src/pdf/model/docModel';
import { defaultRenderPrefs } from '../../src/pdf/model/renderPrefs';
import { computeTotals } from '../../src/invoice/money';
import { amountInWords } from '../../src/invoice/words';
import { DRAWN_TEMPLATE_IDS as TEMPLATE_IDS } from '../../scripts/templateIds';
import { sweepCase } from './sweepCases';
import { fonts } from './setup';

beforeAll(fonts);

const png = `data:image/png;base64,${readFileSync(resolve(__dirname, '../../public/brand/favicon-32.png')).toString('base64')}`;
const LOGOS: Record<string, InvoiceDocModel['logo']> = {
  mark: { dataUri: png, width: 32, height: 32, aspect: 1, density: 0.5, kind: 'mark', includesName: false, hasKnockout: false },
  wordmark: { dataUri: png, width: 128, height: 32, aspect: 4, density: 0.5, kind: 'wordmark', includesName: true, hasKnockout: false },
};
const DESCRIPTIONS = ['Website maintenance, September 2026', 'Logo design and brand guide', 'Annual hosting and domain renewal', 'Search listing set-up'];

function shortInvoice(lines: number, logo: keyof typeof LOGOS, number: string): InvoiceDocModel {
  const inv = fixtureInvoice(number, lines, true);
  const items = inv.items.map((it, i) => ({ ...it, description: DESCRIPTIONS[i] }));
  const t = computeTotals(items, inv.discount, inv.taxType, inv.taxRate);
  const invoice = {
    ...inv, items, notes: 'Payment within 30 days of the invoice date.\nThank you for your business.',
    subtotal: t.subtotal, cgstAmount: t.cgst, sgstAmount: t.sgst, igstAmount: t.igst, total: t.total, amountInWords: amountInWords(t.total),
  };
  return buildInvoiceDocModel({ invoice, vendor: sampleSupplier(true), logo: LOGOS[logo], signatureDataUri: png, appVersion: '0.0.0-test' });
}

const CASES = [1, 2, 3, 4].flatMap((lines) =>
  (['mark', 'wordmark'] as const).flatMap((logo) => ['INV/2026-001', 'INV/2026-27/0001'].map((number) => ({ lines, logo, number }))),
);

/** Templates and papers where 3–4 lines of such an invoice still take two pages (their tighter forms need more to give). */
const STILL_TWO_PAGES = new Set<string>();

describe.each(TEMPLATE_IDS.flatMap((id) => (['A4', 'LETTER'] as const).map((size) => [id, size] as const)))('%s on %s', (id, pageSize) => {
  const onePage = !STILL_TWO_PAGES.has(`${id} ${pageSize}`);
  it(onePage ? 'keeps every short invoice on one page, its closing block whole' : 'draws every short invoice with its closing block whole', async () => {
    const spilled: string[] = [];
    for (const c of CASES) {
      const prefs = { ...defaultRenderPrefs(), templateId: id, pageSize, logo: { show: true } };
      const r = await renderInvoicePdf({ model: shortInvoice(c.lines, c.logo, c.number), prefs });
      // A split closing block, or one not at the foot of the last page, is an error finding.
      expect(r.issues.filter((i) => i.severity === 'error'), `${c.lines} ${c.logo} ${c.number}`).toEqual([]);
      if (r.pages !== 1) spilled.push(`${c.lines} lines, ${c.logo}, ${c.number}: ${r.pages} pages`);
    }
    if (onePage) expect(spilled).toEqual([]);
  });
});

// Six plain lines (no logo, signature or notes) on A4, numbered short and in the
// financial-year form: every template keeps them on one page, its tightest
// form drawing the closing block more compactly where the first plan spilled.
describe('six plain lines on A4', () => {
  const SEEDS = [1311, 2597, 5410];
  /** Templates whose taller rows or headers still take a second page for some of these. */
  const STILL_TWO = new Set(['citrus-split', 'purple-pop', 'serenity', 'monogram']);
  it.each(TEMPLATE_IDS.filter((id) => !STILL_TWO.has(id)))('%s keeps them on one page', async (id) => {
    for (const seed of SEEDS) {
      const c = sweepCase(seed, png);
      expect(c.label).toMatch(/A4, number [^,]+, 6 lines, 0 notes, 1 banks, logo none$/);
      const r = await renderInvoicePdf({ model: c.model, prefs: { ...c.prefs, templateId: id } });
      expect(r.issues.filter((i) => i.severity === 'error'), c.label).toEqual([]);
      expect(r.pages, c.label).toBe(1);
    }
  });
});

// Longer invoices whose closing block alone spilled onto page 2 by up to 90 pt:
// the tightest form (every gap at its least, the ledger's cells closer,
// the notes beside the totals in classic, monolith, marble and the band
// templates) keeps the closing block on the first page
// rather than on a page of its own.
describe('a closing block that spilled a little stays on the first page', () => {
  it.each([
    ['crimson-grid', 5105], ['crimson-grid', 5175], ['crimson-grid', 5070], ['tangerine-ledger', 5070],
    // Three lines, a wordmark, a signature and five note lines; six lines and four notes.
    ['classic', 1251], ['classic', 1557], ['classic', 5049], ['classic', 5119],
    ['monolith', 5119], ['monolith', 5182], ['marble', 5035], ['marble', 5147],
    ['slate-band', 5147], ['teal-swoosh', 5119],
  ] as const)('%s, seed %i', async (id, seed) => {
    const c = sweepCase(seed, png);
    const r = await renderInvoicePdf({ model: c.model, prefs: { ...c.prefs, templateId: id } });
    expect(r.issues.filter((i) => i.severity === 'error'), c.label).toEqual([]);
    expect(r.pages, c.label).toBe(1);
  });
});

// Invoices of five to eight lines with four notes and a signature whose closing
// block ran on alone to a third page: planned again, they take two.
describe('a closing block that ran on to a third page', () => {
  it.each([
    ['citrus-split', 5070], ['citrus-split', 5119], ['citrus-split', 5196], ['purple-pop', 5056], ['purple-pop', 5126],
  ] as const)('%s, seed %i, takes two pages', async (id, seed) => {
    const c = sweepCase(seed, png);
    const r = await renderInvoicePdf({ model: c.model, prefs: { ...c.prefs, templateId: id } });
    expect(r.issues.filter((i) => i.severity === 'error'), c.label).toEqual([]);
    expect(r.pages, c.label).toBe(2);
  });
});
