// The supplier's particulars whole and legible in every template: over invoices
// whose supplier has a long address of one to five lines, phones as businesses
// list them and e-mails of up to 75 characters (tests/pdf/businessCases.ts,
// shape "contacts"), on A4 and Letter, the supplier's address lines, phone and
// GSTIN stand whole in the drawn text (a block may cut them only when another
// prints them whole), no text is drawn under 6 pt, and no e-mail takes more
// than two lines. The closing block, which carries the contacts in several
// templates, is drawn at its planned height, on the pages planned.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { frameForPrefs, renderInvoiceLaidOut } from '../../src/pdf/assembly/renderInvoicePdf';
import type { NNode } from '../../src/pdf/audit/normalize';
import { DRAWN_TEMPLATE_IDS } from '../../scripts/templateIds';
import { pdfDrawnText } from '../../scripts/popplerFacts.mjs';
import { businessCase } from './businessCases';
import { pdfFontSizes } from './pdfFontSizes';
import { drawnHeights, plannedHeights, plannedPageCount } from './sweepCases';
import { fonts } from './setup';

beforeAll(fonts);

const image = `data:image/png;base64,${readFileSync(resolve(__dirname, '../../public/brand/favicon-32.png')).toString('base64')}`;
/** Addresses of two to five lines; a 75-character e-mail with a 58- and a 34-character phone list. */
const SEEDS = [1, 2, 3, 4];
const FLOOR = 6;

const squeeze = (s: string) => s.replace(/\s+/g, '');

/** The most lines any text node spends on the e-mail (from the line where it starts to the line where it ends). */
function emailLines(layout: ReadonlyArray<{ nodes: NNode[] }>, email: string): number {
  const want = squeeze(email);
  let most = 0;
  const visit = (n: NNode) => {
    if (n.type === 'text' && n.lines?.length) {
      const lines = n.lines.map((l) => squeeze(l.text));
      const at = lines.join('').indexOf(want);
      if (at >= 0) {
        let pos = 0;
        const spanned = lines.filter((l) => {
          const from = pos;
          pos += l.length;
          return pos > at && from < at + want.length;
        });
        most = Math.max(most, spanned.length);
      }
    }
    n.children.forEach(visit);
  };
  layout.forEach((p) => p.nodes.forEach(visit));
  return most;
}

describe.each(DRAWN_TEMPLATE_IDS.flatMap((id) => (['A4', 'LETTER'] as const).map((paper) => [id, paper] as const)))('%s on %s', (templateId, paper) => {
  it('prints the supplier\'s address, phone and GSTIN whole, nothing under 6 pt, no e-mail over two lines', async () => {
    for (const seed of SEEDS) {
      const c = businessCase(seed, 'contacts', paper, image);
      const prefs = { ...c.prefs, templateId };
      const r = await renderInvoiceLaidOut({ model: c.model, prefs });
      expect(r.issues.filter((i) => i.severity === 'error'), c.label).toEqual([]);
      expect(Math.abs(drawnHeights(r.layout).closing - plannedHeights(r.plan).closing), c.label).toBeLessThanOrEqual(1);
      expect(r.pages, c.label).toBe(plannedPageCount(r.plan, frameForPrefs(prefs).contentHeight));
      const drawn = squeeze(pdfDrawnText(r.bytes));
      const s = c.model.supplier;
      for (const t of [...s.addressLines, s.phone, s.showGstin ? s.gstin ?? '' : '']) expect(drawn.includes(squeeze(t)), `${c.label}: "${t}"`).toBe(true);
      expect(Math.min(...pdfFontSizes(r.bytes)), c.label).toBeGreaterThanOrEqual(FLOOR);
      expect(emailLines(r.layout, s.email), `${c.label}: ${s.email}`).toBeGreaterThanOrEqual(1);
      expect(emailLines(r.layout, s.email), `${c.label}: ${s.email}`).toBeLessThanOrEqual(2);
    }
  });
});
