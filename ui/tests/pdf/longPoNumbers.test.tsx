// Long PO numbers in every drawn template, on A4 and Letter: one line of 72
// characters, one of 120, and one typed over three lines. The PO number keeps
// to the room of its date or meta block (no error finding of the layout audit:
// nothing past its column, the margin or a keep-out zone, nothing overlapping)
// and is printed whole, and the amount due keeps its own room: drawn at the
// size it has without a PO number, or, in purple-pop's band, whose dates take
// the room left beside the amount, not under its least size.
import { beforeAll, describe, expect, it } from 'vitest';
import { renderInvoiceLaidOut } from '../../src/pdf/assembly/renderInvoicePdf';
import { fixtureInvoice, sampleSupplier } from '../../src/pdf/fixtures/selftestFixtures';
import { buildInvoiceDocModel, type InvoiceDocModel } from '../../src/pdf/model/docModel';
import { defaultRenderPrefs } from '../../src/pdf/model/renderPrefs';
import type { NNode, NPage } from '../../src/pdf/audit/normalize';
import { PURPLE_POP_ROLES } from '../../src/pdf/templates/purplePop';
import { DRAWN_TEMPLATE_IDS } from '../../scripts/templateIds';
import { pdfDrawnText } from '../../scripts/popplerFacts.mjs';
import { fonts } from './setup';

beforeAll(fonts);

const PO_NUMBERS: Array<[string, string]> = [
  ['72 characters', 'PO-2026/KA/000123, PO-2026/KA/000124, PO-2026/KA/000125 (amended 12-May)'],
  ['120 characters', 'PO-2026/KA/000123, PO-2026/KA/000124, PO-2026/KA/000125, PO-2026/KA/000126, PO-2026/KA/000127 (amended 12-May-2026, r.1)'],
  ['three lines', 'PO-2026/KA/000123 (Head Office)\nPO-2026/KA/000124 (Mysuru Branch)\nPO-2026/KA/000125 (amended 12-May)'],
];

/** The least size of purple-pop's amount due, in any of its forms. */
const PURPLE_POP_AMOUNT_LEAST = Math.min(PURPLE_POP_ROLES.amount.minSize!, PURPLE_POP_ROLES.amountTight.minSize!);

const model = (poNumber: string): InvoiceDocModel =>
  buildInvoiceDocModel({ invoice: { ...fixtureInvoice('M/2026-001', 2, true), poNumber }, vendor: sampleSupplier(true), appVersion: '0.0.0-test' });

/** The sizes of the texts that draw the amount, in the order drawn. */
function amountSizes(layout: readonly NPage[], amount: string): number[] {
  const sizes: number[] = [];
  const visit = (n: NNode) => {
    if (n.type === 'text' && n.text?.trim() === amount) sizes.push(n.size ?? 0);
    n.children.forEach(visit);
  };
  layout.forEach((p) => p.nodes.forEach(visit));
  return sizes;
}

const squeeze = (s: string) => s.replace(/\s+/g, '').toLowerCase();

describe.each(DRAWN_TEMPLATE_IDS.flatMap((id) => (['A4', 'LETTER'] as const).map((paper) => [id, paper] as const)))('%s on %s', (templateId, pageSize) => {
  const prefs = { ...defaultRenderPrefs(), templateId, pageSize };
  let plain: number[];
  beforeAll(async () => {
    const m = model('');
    plain = amountSizes((await renderInvoiceLaidOut({ model: m, prefs })).layout, m.totals.totalText);
  });

  it.each(PO_NUMBERS)('a PO number of %s keeps to its block and leaves the amount due its room', async (_shape, po) => {
    const m = model(po);
    const r = await renderInvoiceLaidOut({ model: m, prefs });
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
    expect(squeeze(pdfDrawnText(r.bytes))).toContain(squeeze(m.client.poNumber!));
    const sizes = amountSizes(r.layout, m.totals.totalText);
    expect(sizes.length).toBe(plain.length);
    sizes.forEach((size, i) => {
      const least = templateId === 'purple-pop' ? Math.min(plain[i], PURPLE_POP_AMOUNT_LEAST) : plain[i];
      expect(size, `amount ${i + 1}`).toBeGreaterThanOrEqual(least);
    });
  });
});
