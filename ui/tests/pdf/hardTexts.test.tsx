// Texts that used to break the layout: words wider than their column, Indian
// scripts whose drawn strings come back decomposed, amounts at the top of the
// allowed range, and a very long note without spaces. Each renders with no
// error finding from the layout audit.
import { beforeAll, describe, expect, it } from 'vitest';
import { renderInvoicePdf } from '../../src/pdf/assembly/renderInvoicePdf';
import { fixtureInvoice } from '../../src/pdf/fixtures/selftestFixtures';
import { buildInvoiceDocModel } from '../../src/pdf/model/docModel';
import { defaultRenderPrefs } from '../../src/pdf/model/renderPrefs';
import type { Invoice } from '../../src/invoice/types';
import { computeTotals } from '../../src/invoice/money';
import { fonts } from './setup';

beforeAll(fonts);

const URL = 'https://files.example.com/projects/2026/acme-learning/deliverables/final-report-v3.pdf';
const TOKEN = 'A1b2C3d4E5f6G7h8I9j0K1l2M3n4O5p6Q7r8S9t0U1v2W3x4Y5z6A7b8C9d0E1f2';
const LONG_HSN = '99839712345678901234567890';

function withTotals(inv: Invoice): Invoice {
  const t = computeTotals(inv.items, inv.discount, inv.taxType, inv.taxRate);
  return { ...inv, subtotal: t.subtotal, cgstAmount: t.cgst, sgstAmount: t.sgst, igstAmount: t.igst, total: t.total };
}

const CASES: Array<[string, (inv: Invoice) => Invoice]> = [
  ['a 90-character URL in a description', (inv) => ({ ...inv, items: inv.items.map((it, i) => (i === 1 ? { ...it, description: `Report at ${URL}` } : it)) })],
  ['a 64-character token as a whole description', (inv) => ({ ...inv, items: inv.items.map((it, i) => (i === 0 ? { ...it, description: TOKEN } : it)) })],
  ['an HSN code longer than its column', (inv) => ({ ...inv, items: inv.items.map((it, i) => (i === 2 ? { ...it, hsnSac: LONG_HSN } : it)) })],
  ['a Kannada client name with vowel signs', (inv) => ({ ...inv, clientName: '\u0cac\u0cc7\u0c95\u0cb0\u0cbf \u0c95\u0cc8 \u0c95\u0ccb' /* ಬೇಕರಿ ಕೈ ಕೋ, precomposed vowel signs */ })],
  ['a Devanagari client name with a nukta letter', (inv) => ({ ...inv, clientName: '\u095b\u093f\u0932\u093e \u0938\u0939\u0915\u093e\u0930\u0940' /* ज़िला सहकारी with U+095B */ })],
  ['a line of ₹99,99,99,99,999.99', (inv) => withTotals({ ...inv, items: inv.items.map((it, i) => (i === 0 ? { ...it, mode: 'fixed', amount: 99999999999.99 } : it)) })],
  ['a 3,000-character note without spaces', (inv) => ({ ...inv, notes: 'x7'.repeat(1500) })],
];

describe.each(['A4', 'LETTER'] as const)('hard texts on %s', (pageSize) => {
  it.each(CASES)('%s renders with no error finding', async (_label, edit) => {
    const model = buildInvoiceDocModel({ invoice: edit(fixtureInvoice('HT/2026-001', 3, true)), appVersion: 'test' });
    const r = await renderInvoicePdf({ model, prefs: { ...defaultRenderPrefs(), pageSize } });
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
  });
});
