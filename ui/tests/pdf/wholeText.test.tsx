// Words and numbers drawn whole: in every template, a column header wraps only
// between its words, a quantity, rate or amount never breaks inside a number,
// and no amount is cut with "…", whatever the width its values ask for.
import { beforeAll, describe, expect, it } from 'vitest';
import { renderInvoiceLaidOut } from '../../src/pdf/assembly/renderInvoicePdf';
import type { NNode } from '../../src/pdf/audit/normalize';
import { fixtureInvoice, sampleSupplier } from '../../src/pdf/fixtures/selftestFixtures';
import { buildInvoiceDocModel, type InvoiceDocModel } from '../../src/pdf/model/docModel';
import { defaultRenderPrefs } from '../../src/pdf/model/renderPrefs';
import type { Invoice } from '../../src/invoice/types';
import { computeTotals } from '../../src/invoice/money';
import { amountInWords } from '../../src/invoice/words';
import { DRAWN_TEMPLATE_IDS } from '../../scripts/templateIds';
import { fonts } from './setup';

beforeAll(fonts);

function withTotals(inv: Invoice): Invoice {
  const t = computeTotals(inv.items, inv.discount, inv.taxType, inv.taxRate);
  return { ...inv, subtotal: t.subtotal, cgstAmount: t.cgst, sgstAmount: t.sgst, igstAmount: t.igst, total: t.total, amountInWords: amountInWords(t.total) };
}

function oneLine(edit: Partial<Invoice['items'][number]>): InvoiceDocModel {
  const inv = fixtureInvoice('INV/2026-27/0001', 1, true);
  const invoice = withTotals({ ...inv, items: [{ ...inv.items[0], ...edit }] });
  return buildInvoiceDocModel({ invoice, vendor: sampleSupplier(true), appVersion: '0.0.0-test' });
}

const CASES: Array<[string, () => InvoiceDocModel]> = [
  ['₹99,99,999.99 per 9999.999 "Metric Tonne"', () => oneLine({ mode: 'rate', rate: 9_999_999.99, quantity: 9999.999, unit: 'Metric Tonne' })],
  ['999.999 "Metric Tonne" at ₹1,200.00', () => oneLine({ mode: 'rate', rate: 1200, quantity: 999.999, unit: 'Metric Tonne' })],
];

/** The text nodes of the items table, each with whether it is in the header row. */
const tableTexts = (nodes: NNode[], where: 'head' | 'row' | null = null, out: Array<{ node: NNode; head: boolean }> = []) => {
  for (const n of nodes) {
    const here = where ?? (n.id === 'tbl-head' ? 'head' : n.id?.startsWith('tbl-row-') ? 'row' : null);
    if (here && n.type === 'text' && n.lines?.length) out.push({ node: n, head: here === 'head' });
    tableTexts(n.children, here, out);
  }
  return out;
};

const words = (s: string) => s.split(/\s+/).filter(Boolean);
/** A number as printed: digits with grouping and decimals, a sign or a currency symbol. */
const NUMBER = /^[-(]?₹?\d[\d,.:/%)-]*$/;

/** Every word the model gives the table: descriptions, quantities, rates, amounts, codes. */
function modelWords(m: InvoiceDocModel): Set<string> {
  const out = new Set<string>();
  for (const it of m.items) {
    for (const t of [...it.descriptionLines, String(it.sno), it.qtyText, it.rateText, it.rateShort, it.priceText, it.perText, it.amountText, it.hsnSac, `HSN/SAC: ${it.hsnSac}`]) {
      for (const w of words(String(t ?? ''))) out.add(w);
      for (const w of String(t ?? '').split('/')) out.add(w);
    }
  }
  return out;
}

describe.each(DRAWN_TEMPLATE_IDS.flatMap((id) => (['A4', 'LETTER'] as const).map((size) => [id, size] as const)))('%s on %s', (templateId, pageSize) => {
  it.each(CASES)('%s: headers and numbers whole', async (_name, model) => {
    const m = model();
    const known = modelWords(m);
    const r = await renderInvoiceLaidOut({ model: m, prefs: { ...defaultRenderPrefs(), templateId, pageSize } });
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
    for (const { node, head } of tableTexts(r.layout.flatMap((p) => p.nodes))) {
      const own = new Set(words(node.text ?? ''));
      for (const line of node.lines ?? []) {
        for (const w of words(line.text)) {
          // A header is drawn in its own words; a number only as the whole number it is.
          if (head) expect(!(node.text ?? '').includes('\n') && own.has(w), `${templateId}: header "${w}" of "${node.text}"`).toBe(true);
          else if (NUMBER.test(w)) expect(known.has(w), `${templateId}: "${w}" of "${node.text}"`).toBe(true);
        }
        expect(line.text, node.text).not.toMatch(/₹[\d,.]*…/);
      }
    }
  });
});
