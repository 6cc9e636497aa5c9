// A column of codes (HSN/SAC) as drawn: read back from the laid-out pages, beside the same
// invoice with a single ordinary code in every line.

import { beforeAll, describe, expect, it } from 'vitest';
import { renderInvoiceLaidOut } from '../../src/pdf/assembly/renderInvoicePdf';
import type { NNode } from '../../src/pdf/audit/normalize';
import { fixtureInvoice, sampleSupplier } from '../../src/pdf/fixtures/selftestFixtures';
import { buildInvoiceDocModel } from '../../src/pdf/model/docModel';
import { defaultRenderPrefs } from '../../src/pdf/model/renderPrefs';
import { computeTotals } from '../../src/invoice/money';
import { fonts } from './setup';

beforeAll(fonts);

type Pages = Array<{ nodes: NNode[] }>;

const all = (nodes: readonly NNode[]): NNode[] => nodes.flatMap((n) => [n, ...all(n.children)]);
const byId = (pages: Pages, id: string): NNode | undefined => pages.flatMap((p) => all(p.nodes)).find((n) => n.id === id);
/** A cell's drawn lines, each with the size it is drawn at. */
const drawn = (n: NNode | undefined): Array<{ text: string; size: number }> =>
  (n ? [...(n.lines ?? []).map((l) => ({ text: l.text.trim(), size: n.size ?? 0 })).filter((l) => l.text), ...n.children.flatMap(drawn)] : []);

/** Lines of a 3-line description (a rate line at ₹8,935.31 a month, then fixed lines), each with its HSN/SAC. */
function invoice(codes: readonly string[]) {
  const base = fixtureInvoice('INV/2026-27/0042', codes.length, true);
  const items = base.items.map((it, i) => ({
    ...it, description: 'Woven silk fabric\nDyed in the piece, 110 cm wide\nRolls of 40 m', hsnSac: codes[i],
    ...(i === 0 ? { mode: 'rate', rate: 8935.31, unit: 'month', quantity: 12 } : { mode: 'fixed', amount: 12500 + i }),
  }));
  const t = computeTotals(items, 0, base.taxType, base.taxRate);
  return buildInvoiceDocModel({
    invoice: { ...base, items, subtotal: t.subtotal, cgstAmount: t.cgst, sgstAmount: t.sgst, igstAmount: t.igst, total: t.total },
    vendor: sampleSupplier(true), appVersion: '0.0.0-test',
  });
}

const render = (codes: readonly string[], templateId: string, margins: 'template' | 'narrow' | 'normal' = 'template') =>
  renderInvoiceLaidOut({ model: invoice(codes), prefs: { ...defaultRenderPrefs(), templateId, pageSize: 'A4', margins } });

/** The line counts of the header's cells and of each row's rate cell (the one after its codes). */
function headAndRateLines(pages: Pages, rows: number, hsnAt: number): number[][] {
  const cells = (id: string) => byId(pages, id)?.children ?? [];
  return [cells('tbl-head'), ...Array.from({ length: rows }, (_, i) => [cells(`tbl-row-${i}`)[hsnAt + 1]])].map((row) => row.map((c) => drawn(c).length));
}

describe('a column of codes', () => {
  const SEPARATOR_LEADS = /^[-,/|;.]/;
  it.each([
    ['codes in their groups parted by a comma', '5007 20 90, 5407 92 00', ['5007 20 90,', '5407 92 00'], ['linea'], true],
    ['dotted codes parted by a slash', '5407.61.90 / 5810.92.90', ['5407.61.90 /', '5810.92.90'], ['linea'], true],
    ['a code with its words after a hyphen', '9401 69 00 - Other seats with wooden frames', ['9401 69 00 -'], ['linea'], true],
    ['a SAC with its words', '998346 - Technical testing and analysis services', ['998346 -'], ['linea'], true],
    // Wider in its own digits than in 0–9: the description gives what it needs more.
    ['a code in Tamil digits', '௮௫௪௪ ௧௧ ௧௦', ['௮௫௪௪ ௧௧ ௧௦'], ['linea', 'monogram'], true],
    // crimson-grid's column keeps to its 90 pt: its longest word is drawn a little smaller there.
    ['a SAC with long words', '998717 Reconditioning of electromechanical turbochargers', ['998717'], ['linea', 'classic', 'crimson-grid'], false],
  ])('%s keeps every code whole with its separator and every word whole, and the headings and rates as beside a single code', async (_label, text, codes, templates, atSize) => {
    for (const templateId of templates) {
      const hsnAt = templateId === 'classic' ? 2 : 1;
      const r = await render([text, '998314'], templateId);
      const twin = await render(['998314', '998314'], templateId);
      expect(r.issues.filter((i) => i.severity === 'error'), templateId).toEqual([]);
      const lines = drawn(byId(r.layout, 'tbl-row-0')?.children[hsnAt]);
      const texts = lines.map((l) => l.text);
      // Drawn whole, every code and every word on one line, no line after the first led by a separator.
      expect(texts.join(' '), templateId).toBe(text);
      for (const code of codes) expect(texts.some((t) => t.includes(code)), `${templateId}: ${code} in ${texts.join(' / ')}`).toBe(true);
      for (const word of text.split(' ')) expect(texts.some((t) => t.split(' ').includes(word)), `${templateId}: ${word} in ${texts.join(' / ')}`).toBe(true);
      expect(texts.slice(1).filter((t) => SEPARATOR_LEADS.test(t)), templateId).toEqual([]);
      // At the size of the single code beside it, or, to keep a word whole, not under 90 % of it.
      const single = drawn(byId(twin.layout, 'tbl-row-0')?.children[hsnAt])[0].size;
      for (const l of lines) expect(l.size, `${templateId}: ${l.text}`).toBeGreaterThanOrEqual(0.9 * single - 0.001);
      if (atSize) expect(lines.map((l) => l.size)).toEqual(lines.map(() => single));
      // The headings and the rates take the lines they take beside a single code.
      expect(headAndRateLines(r.layout, 2, hsnAt), templateId).toEqual(headAndRateLines(twin.layout, 2, hsnAt));
      expect(r.pages, templateId).toBe(twin.pages);
    }
  });

  it('draws a 290-character SAC in lines 1, 5 and 9 of a 9-line invoice on as few pages as drawing it whole at its size takes', async () => {
    const sac = '998719 - Maintenance and repair services of other machinery and equipment n.e.c., including repair and maintenance of commercial '
      + 'and industrial machinery, electrical equipment, electromechanical turbochargers, pumps, compressors, boilers and other plant, on a fee or contract basis';
    const codes = Array.from({ length: 9 }, (_, i) => (i % 4 === 0 ? sac : '998719'));
    for (const margins of ['template', 'normal'] as const) {
      const r = await render(codes, 'linea', margins);
      expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
      const cell = drawn(byId(r.layout, 'tbl-row-8')?.children[1]);
      expect(cell.map((l) => l.text).join(' ')).toBe(sac);
      expect(cell.every((l) => l.size === 10)).toBe(true);
      expect(r.pages).toBeLessThanOrEqual(3);
    }
  });
});
