// Generated invoices in every template: what the plan measured is what the
// renderer drew. Each template renders a few invoices drawn from a fixed seed
// (tests/pdf/sweepCases.ts); none throws or gives an error finding (overlap,
// overflow, a cut amount, a split or misplaced closing block), each block the
// plan sized (the closing block, every table row) is drawn at its planned
// height within a point, and the pages the plan's flow of blocks takes are the
// pages drawn. The plan compared is the one the kept render drew (made with
// the logo as drawn, and again for a page shortened by a spill when that
// render was kept).
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { frameForPrefs, renderInvoiceLaidOut } from '../../src/pdf/assembly/renderInvoicePdf';
import { DRAWN_TEMPLATE_IDS } from '../../scripts/templateIds';
import { drawnHeights, plannedHeights, plannedPageCount, sweepCase } from './sweepCases';
import { fonts } from './setup';

beforeAll(fonts);

/** Invoices per template: enough to cover the profiles over all templates, few enough for CI. */
const PER_TEMPLATE = 4;
const image = `data:image/png;base64,${readFileSync(resolve(__dirname, '../../public/brand/favicon-32.png')).toString('base64')}`;

describe.each(DRAWN_TEMPLATE_IDS.map((id, t) => [id, t] as const))('%s over generated invoices', (templateId, t) => {
  // A few short invoices, and one long enough to take several pages.
  const cases: Array<[number, string, number | undefined]> = [
    ...Array.from({ length: PER_TEMPLATE }, (_, k): [number, string, undefined] => [1000 * k + 37 * t, 'its', undefined]),
    [37 * t + 5, String(14 + ((7 * t) % 24)), 14 + ((7 * t) % 24)],
  ];
  it.each(cases)('seed %i with %s lines: drawn as planned', async (seed, _lines, lines) => {
    const c = sweepCase(seed, image, lines);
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
    const pages = plannedPageCount(r.plan, frameForPrefs(prefs).contentHeight);
    expect(r.pages, `${c.label}: planned ${pages} pages`).toBe(pages);
  });
});
