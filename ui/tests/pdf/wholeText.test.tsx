// Words and numbers drawn whole: in every template, a column header wraps only
// between its words, a quantity, rate or amount never breaks inside a number,
// and no amount is cut with "…", whatever the width its values ask for; the
// invoice number, the dates and the GSTINs stand whole on one line.
import { beforeAll, describe, expect, it } from 'vitest';
import { renderInvoiceLaidOut, renderInvoicePdf } from '../../src/pdf/assembly/renderInvoicePdf';
import type { NNode } from '../../src/pdf/audit/normalize';
import { fixtureInvoice, sampleSupplier } from '../../src/pdf/fixtures/selftestFixtures';
import { buildInvoiceDocModel, type InvoiceDocModel } from '../../src/pdf/model/docModel';
import { defaultRenderPrefs } from '../../src/pdf/model/renderPrefs';
import type { Invoice } from '../../src/invoice/types';
import { computeTotals } from '../../src/invoice/money';
import { amountInWords } from '../../src/invoice/words';
import { DRAWN_TEMPLATE_IDS } from '../../scripts/templateIds';
import { pdfText } from '../../scripts/popplerFacts.mjs';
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

// The particulars a reader looks up, printed whole: in every template, an invoice number of 16
// characters with slashes and the GSTINs are each one word on one line of the extracted text, each
// date stands on one line, and a long supplier e-mail address is never cut with "…" (it may break
// after its punctuation).
const LONG_NUMBER = 'GST/BLR-07/00007';
const LONG_EMAIL = 'accounts.receivable@kaveri-industrial-solutions.co.in';

function withParticulars(): InvoiceDocModel {
  const inv = fixtureInvoice(LONG_NUMBER, 2, true);
  const invoice = withTotals({ ...inv, clientName: 'Karnataka State Cooperative Marketing Federation Limited', clientGstin: '27AAACR5055K1Z7', poNumber: 'PO/KSCMF/2026/0451' });
  const vendor = { ...sampleSupplier(true), vendorName: 'Kaveri Industrial Solutions Private Limited', vendorEmail: LONG_EMAIL };
  return buildInvoiceDocModel({ invoice: { ...invoice, vendorSnapshot: JSON.stringify(vendor) }, vendor, appVersion: '0.0.0-test' });
}

describe.each(DRAWN_TEMPLATE_IDS.flatMap((id) => (['A4', 'LETTER'] as const).map((size) => [id, size] as const)))('%s on %s', (templateId, pageSize) => {
  it('prints the number, the dates and the GSTINs whole on one line, and the e-mail address uncut', async () => {
    const m = withParticulars();
    const r = await renderInvoicePdf({ model: m, prefs: { ...defaultRenderPrefs(), templateId, pageSize } });
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
    const lines = pdfText(r.bytes).split('\n');
    const asWord = (w: string) => lines.some((l) => l.split(/\s+/).includes(w));
    for (const w of [LONG_NUMBER, m.supplier.gstin ?? '', m.client.gstin ?? '']) expect(asWord(w), w).toBe(true);
    for (const d of [m.meta.date, m.meta.dueDate ?? '']) expect(lines.some((l) => l.toUpperCase().includes(d.toUpperCase())), d).toBe(true);
    const cut = lines.flatMap((l) => [...l.matchAll(/(\S{4,})…/g)].map((x) => x[1])).filter((t) => LONG_EMAIL.includes(t));
    expect(cut).toEqual([]);
  });
});
