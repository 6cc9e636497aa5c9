// Generated invoices in every template: what the plan measured is what the
// renderer drew. Each template renders a few invoices drawn from a fixed seed
// (tests/pdf/sweepCases.ts); none throws or gives an error finding (overlap,
// overflow, a cut amount, a split or misplaced closing block), each block the
// plan sized (the closing block, every table row) is drawn at its planned
// height within a point, and the pages the plan's flow of blocks takes are the
// pages drawn. The plan compared is the one the kept render drew (made with
// the logo as drawn, and again for a page shortened by a spill when that
// render was kept). Invoices as businesses write them (tests/pdf/businessCases.ts)
// also show a page laid out well: an item row on page 1 whenever its header and
// first row fit there, the description at or above its share of the table, a
// short invoice on one page, and never a last page holding only the closing
// block while the page before has room for it.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { frameForPrefs, renderInvoiceLaidOut } from '../../src/pdf/assembly/renderInvoicePdf';
import { DRAWN_TEMPLATE_IDS } from '../../scripts/templateIds';
import { drawnHeights, plannedHeights, plannedPageCount, sweepCase, type SweepCase } from './sweepCases';
import { businessCase, type BusinessEdit, type BusinessShape } from './businessCases';
import { layoutFacts } from './layoutFacts';
import { fonts, importedFaces } from './setup';
import type { NNode, NPage } from '../../src/pdf/audit/normalize';
import type { PurplePopPlan } from '../../src/pdf/templates/purplePop';

beforeAll(fonts);

/** Invoices per template: enough to cover the profiles over all templates, few enough for CI. */
const PER_TEMPLATE = 4;
const image = `data:image/png;base64,${readFileSync(resolve(__dirname, '../../public/brand/favicon-32.png')).toString('base64')}`;

/**
 * Templates and papers where a short business invoice (a long legal name, a four-line address, up to five
 * note lines) may still take two pages: their tighter forms need more to give.
 */
const SHORT_TWO_PAGES = new Set<string>();
/** Templates that keep a short invoice of one or two lines on one page, but of three or four lines may still take two. */
const SHORT_TWO_PAGES_BEYOND_TWO_LINES = new Set<string>(['classic', 'linea', 'monogram', 'serenity', 'purple-pop', 'citrus-split', 'slate-band', 'teal-swoosh',
  'cobalt-stripe', 'highlighter'].flatMap((id) => [`${id} A4`, `${id} LETTER`]).filter((key) => key !== 'slate-band A4' && key !== 'teal-swoosh A4'));
const mayTakeTwo = (key: string, lines: number): boolean => SHORT_TWO_PAGES.has(key) || (lines > 2 && SHORT_TWO_PAGES_BEYOND_TWO_LINES.has(key));

describe.each(DRAWN_TEMPLATE_IDS.map((id, t) => [id, t] as const))('%s over generated invoices', (templateId, t) => {
  // A few short invoices, one long enough to take several pages, and two as businesses write them
  // (a short one, on A4 and on Letter in turn, and one of any length on the other paper).
  type Case = [label: string, make: () => SweepCase, shape?: BusinessShape];
  const business = (seed: number, shape: BusinessShape, paper: 'A4' | 'LETTER'): Case => [`business ${shape} ${seed} ${paper}`, () => businessCase(seed, shape, paper, image), shape];
  const cases: Case[] = [
    ...Array.from({ length: PER_TEMPLATE }, (_, k): Case => [`seed ${1000 * k + 37 * t}`, () => sweepCase(1000 * k + 37 * t, image)]),
    [`seed ${37 * t + 5} with ${14 + ((7 * t) % 24)} lines`, () => sweepCase(37 * t + 5, image, 14 + ((7 * t) % 24))],
    business(t, 'short', t % 2 ? 'LETTER' : 'A4'),
    business(t, 'any', t % 2 ? 'A4' : 'LETTER'),
  ];
  it.each(cases)('%s: drawn as planned and laid out well', async (_name, make, shape) => {
    const c = make();
    const prefs = { ...c.prefs, templateId };
    const r = await renderInvoiceLaidOut({ model: c.model, prefs });
    expect(r.issues.filter((i) => i.severity === 'error'), c.label).toEqual([]);
    const drawn = drawnHeights(r.layout);
    const planned = Object.entries(plannedHeights(r.plan)).filter(([id]) => drawn[id] !== undefined);
    // The closing block is always planned and drawn, so a comparison that finds no block is itself a fault.
    expect(planned.map(([id]) => id), c.label).toContain('closing');
    for (const [id, h] of planned) {
      expect(Math.abs(drawn[id] - h), `${c.label}: ${id} planned ${h}, drawn ${drawn[id]}`).toBeLessThanOrEqual(1);
    }
    // The plan may have been made for a page shorter by what a first render spilled: its blocks are counted on the real page.
    const frame = frameForPrefs(prefs);
    const pages = plannedPageCount(r.plan, frame.contentHeight);
    expect(r.pages, `${c.label}: planned ${pages} pages`).toBe(pages);
    const facts = layoutFacts(r.layout, templateId, { top: frame.pad.top, bottom: frame.page.height - frame.pad.bottom });
    expect(facts.page1WithoutRow, `${c.label}: page 1 without an item row, ${facts.page1Room} pt free`).toBe(false);
    expect(facts.descriptionShort, `${c.label}: description ${facts.descriptionW} pt of ${facts.tableW}`).toBe(false);
    expect(facts.closingAlone, `${c.label}: the last page holds only the closing block`).toBe(false);
    if (shape === 'short' && !mayTakeTwo(`${templateId} ${prefs.pageSize}`, c.model.items.length)) expect(r.pages, `${c.label}: one page`).toBe(1);
  });
});

// The short invoices that need the most room (one line; a long legal name, a four-line address,
// five note lines or two, one bank account) on both papers: one page, drawn as planned.
describe('a short business invoice of one line keeps to one page', () => {
  const SEEDS = [1, 18];
  it.each(DRAWN_TEMPLATE_IDS)('%s', async (templateId) => {
    for (const seed of SEEDS) {
      for (const paper of ['A4', 'LETTER'] as const) {
        if (SHORT_TWO_PAGES.has(`${templateId} ${paper}`)) continue;
        const c = businessCase(seed, 'short', paper, image);
        expect(c.model.items.length, c.label).toBe(1);
        const prefs = { ...c.prefs, templateId };
        const r = await renderInvoiceLaidOut({ model: c.model, prefs });
        expect(r.issues.filter((i) => i.severity === 'error'), c.label).toEqual([]);
        expect(r.pages, c.label).toBe(1);
        expect(plannedPageCount(r.plan, frameForPrefs(prefs).contentHeight), c.label).toBe(1);
      }
    }
  });
});

// Short invoices that the band templates' tightest form first left on two pages (a 91-character legal
// name and five notes on Letter; four lines without notes on A4): the notes or the payment details
// beside the totals and the phone and PAN on one line keep them on one page, drawn as planned, every note,
// the bank account, the phone and the PAN on it.
describe('a band invoice short of room keeps to one page', () => {
  it.each([['slate-band', 8, 'LETTER'], ['teal-swoosh', 8, 'LETTER'], ['teal-swoosh', 10, 'A4']] as const)('%s, seed %i, %s', async (templateId, seed, paper) => {
    const c = businessCase(seed, 'short', paper, image);
    const prefs = { ...c.prefs, templateId };
    const r = await renderInvoiceLaidOut({ model: c.model, prefs });
    expect(r.issues.filter((i) => i.severity === 'error'), c.label).toEqual([]);
    expect(r.pages, c.label).toBe(1);
    expect(plannedPageCount(r.plan, frameForPrefs(prefs).contentHeight), c.label).toBe(1);
    expect(Math.abs(drawnHeights(r.layout).closing - plannedHeights(r.plan).closing), c.label).toBeLessThanOrEqual(1);
    const texts: string[] = [];
    const visit = (n: NNode) => {
      if (n.text) texts.push(n.text);
      n.children.forEach(visit);
    };
    r.layout.forEach((p) => p.nodes.forEach(visit));
    const all = texts.join(' ').replace(/\s+/g, ' ');
    const s = c.model.supplier;
    for (const t of [...c.model.notesLines, s.phone, s.pan, ...(c.model.bank?.lines.map(([, v]) => v) ?? []), c.model.totals.totalText]) {
      expect(all, `${c.label}: ${t}`).toContain(t);
    }
  });
});

const nodesOf = (page: NPage): NNode[] => {
  const out: NNode[] = [];
  const visit = (n: NNode) => {
    out.push(n);
    n.children.forEach(visit);
  };
  page.nodes.forEach(visit);
  return out;
};

// Purple-pop's dense form (a short invoice whose long names and addresses keep it off one page even
// compact), without and with a logo: no text on text (the wordmark's ink reaches below its line, over
// the amount due under it), the dates read as typed; with one short line and the bank beside the
// totals, the asterisk beside the narrow table stands over no text and keeps as clear of the rule
// above the table as of the dome under it; and it stands only on the page where the table starts
// (with more notes the invoice takes two pages and the table starts page 2).
/** The least space the asterisk keeps from the rule above it and the dome under it. */
const ASTERISK_CLEAR = 6;
const TWO_LINE_PO = 'PO/DKACG/2026-27/000123456/AMENDMENT-2';

describe('purple-pop dense form', () => {
  it.each([
    ['short', 1, 'A4', {}, true],
    ['short-dressed', 1, 'A4', {}, true],
    ['short', 1, 'LETTER', { oneShortLine: true, moreNotes: 4 }, true],
    ['short-dressed', 1, 'LETTER', { oneShortLine: true, moreNotes: 2 }, true],
    ['short', 1, 'LETTER', { oneShortLine: true, moreNotes: 5 }, false],
    ['short', 8, 'A4', { oneShortLine: true, moreNotes: 4 }, true],
    // A PO number that takes two lines beside the wordmark.
    ['short', 8, 'A4', { oneShortLine: true, poNumber: TWO_LINE_PO }, true],
    ['short', 1, 'LETTER', { oneShortLine: true, poNumber: TWO_LINE_PO }, true],
  ] as const)('%s seed %i on %s %o', async (shape, seed, paper, edit: BusinessEdit, dense) => {
    const c = businessCase(seed, shape, paper, image, edit);
    const r = await renderInvoiceLaidOut({ model: c.model, prefs: { ...c.prefs, templateId: 'purple-pop' } });
    const plan = r.plan as PurplePopPlan;
    expect(plan.look.dense === true, c.label).toBe(dense);
    expect(r.issues.filter((i) => i.severity === 'error'), c.label).toEqual([]);
    const nodes = nodesOf(r.layout[0]);
    const texts = nodes.filter((n) => n.type === 'text' && !n.decor);
    if (dense) for (const date of [c.model.meta.date, c.model.meta.dueDate ?? c.model.meta.date]) expect(texts.some((n) => n.text?.includes(date)), `${c.label}: ${date}`).toBe(true);
    if (edit.poNumber) expect(texts.find((n) => n.text?.includes(edit.poNumber!))?.lines?.length, `${c.label}: the PO's lines`).toBe(2);
    // The asterisk beside the table (the watermark asterisks, cut by the page, are larger).
    const star = nodes.find((n) => n.type === 'svg' && n.decor && n.box.w <= 71.5 && n.box.w === n.box.h)?.box;
    expect(Boolean(star), c.label).toBe(plan.asterisk !== null);
    if (!star) return;
    const head = nodes.find((n) => n.id === 'tbl-head')?.box;
    expect(Boolean(head), `${c.label}: the asterisk beside no table`).toBe(true);
    // The rule above the table (or the amount band under it), and the dome beside the totals.
    const above = Math.max(...nodes.filter((n) => (n.id === 'meta' || (n.type === 'view' && Math.abs(n.box.h - 1.5) < 0.01 && n.box.w > 200)) && n.box.y + n.box.h <= head!.y)
      .map((n) => n.box.y + n.box.h));
    const dome = nodes.find((n) => n.type === 'view' && Math.abs(n.box.w - plan.look.domeW) < 0.01 && Math.abs(n.box.h - plan.look.domeH) < 0.01)?.box;
    expect(star.y - above, `${c.label}: the asterisk under the rule`).toBeGreaterThanOrEqual(ASTERISK_CLEAR - 0.01);
    expect(dome!.y - (star.y + star.h), `${c.label}: the asterisk over the dome`).toBeGreaterThanOrEqual(ASTERISK_CLEAR - 0.01);
    for (const n of texts) {
      for (const l of n.lines ?? []) {
        const top = l.y + (l.ink?.top ?? 0);
        const bottom = l.y + (l.ink?.bottom ?? l.h);
        const over = Math.min(l.x + l.w, star.x + star.w) - Math.max(l.x, star.x) > 0.5 && Math.min(bottom, star.y + star.h) - Math.max(top, star.y) > 0.5;
        expect(over, `${c.label}: the asterisk over "${l.text}"`).toBe(false);
      }
    }
  });
});

// Short citrus-split invoices of three or four lines that took three pages (on Letter; on A4 with the
// three faces imported, drawn at their design sizes): two pages at most, every row and the totals on page 1.
describe('a short citrus-split invoice keeps its rows on page 1', () => {
  let imported: Awaited<ReturnType<typeof importedFaces>>;
  beforeAll(async () => {
    imported = await importedFaces();
  });
  it.each([[3, 'LETTER', false], [9, 'LETTER', false], [4, 'A4', true], [14, 'A4', true]] as const)('seed %i on %s, faces imported: %s', async (seed, paper, withFaces) => {
    const c = businessCase(seed, 'short', paper, image);
    const prefs = { ...c.prefs, templateId: 'citrus-split', ...(withFaces ? { fonts: imported } : {}) };
    const r = await renderInvoiceLaidOut({ model: c.model, prefs });
    expect(r.issues.filter((i) => i.severity === 'error'), c.label).toEqual([]);
    expect(r.pages, c.label).toBeLessThanOrEqual(2);
    expect(plannedPageCount(r.plan, frameForPrefs(prefs).contentHeight), c.label).toBe(r.pages);
    const page1 = nodesOf(r.layout[0]);
    const rows = page1.filter((n) => !n.fixed && /^tbl-row-\d+$/.test(n.id ?? ''));
    expect(rows.length, `${c.label}: rows on page 1`).toBe(c.model.items.length);
    expect(page1.some((n) => n.id === 'totals'), `${c.label}: the totals on page 1`).toBe(true);
  });
});
