// The choice between an invoice's normal and tighter forms draws as little as it can: the forms
// are compared as planned, the one chosen is drawn, and a form whose plan cannot save a page is
// not drawn at all. Counted here are the full drawings (the table's probe layout is not one), once
// the invoice's faces are loaded.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { beforeAll, describe, expect, it, vi } from 'vitest';
import { renderInvoicePdf } from '../../src/pdf/assembly/renderInvoicePdf';
import { fixtureInvoice, sampleSupplier } from '../../src/pdf/fixtures/selftestFixtures';
import { buildInvoiceDocModel } from '../../src/pdf/model/docModel';
import { defaultRenderPrefs, type RenderPrefs } from '../../src/pdf/model/renderPrefs';
import { computeTotals } from '../../src/invoice/money';
import { amountInWords } from '../../src/invoice/words';
import { fonts } from './setup';

const drawings = vi.hoisted(() => ({ count: 0 }));
vi.mock('../../src/pdf/audit/renderCore', async (original) => {
  const real = await original<typeof import('../../src/pdf/audit/renderCore')>();
  return {
    ...real,
    renderCore: (...args: Parameters<typeof real.renderCore>) => {
      if (args[1]?.closingId) drawings.count += 1;
      return real.renderCore(...args);
    },
  };
});

beforeAll(fonts);

const png = `data:image/png;base64,${readFileSync(resolve(__dirname, '../../public/brand/favicon-32.png')).toString('base64')}`;
const MARK = { dataUri: png, width: 32, height: 32, aspect: 1, density: 0.5, kind: 'mark' as const, includesName: false, hasKnockout: false };

function model(lines: number, signed: boolean) {
  const inv = fixtureInvoice('INV/2026-27/0001', lines, true);
  const t = computeTotals(inv.items, inv.discount, inv.taxType, inv.taxRate);
  const invoice = {
    ...inv, notes: signed ? 'Payment within 30 days of the invoice date.\nThank you for your business.' : '',
    subtotal: t.subtotal, cgstAmount: t.cgst, sgstAmount: t.sgst, igstAmount: t.igst, total: t.total, amountInWords: amountInWords(t.total),
  };
  return buildInvoiceDocModel({ invoice, vendor: sampleSupplier(true), logo: MARK, signatureDataUri: signed ? png : null, appVersion: '0.0.0-test' });
}

describe('the forms drawn', () => {
  it.each([
    // A tighter form saves the page: only it is drawn.
    ['classic', 'LETTER', 4, true, 1],
    ['marble', 'LETTER', 4, true, 1],
    // Two pages in every form: the first form is drawn once, the others only planned.
    ['linea', 'LETTER', 8, true, 2],
    ['serenity', 'LETTER', 4, true, 2],
    ['classic', 'A4', 8, false, 2],
    // A long invoice keeps its form.
    ['monolith', 'A4', 30, false, 3],
  ] as const)('%s on %s, %i lines, signed %s: %i page(s), drawn once', async (templateId, pageSize, lines, signed, pages) => {
    const prefs: RenderPrefs = { ...defaultRenderPrefs(), templateId, pageSize, logo: { show: true } };
    // A first render loads the faces the invoice needs (a render that finds one missing runs again).
    await renderInvoicePdf({ model: model(lines, signed), prefs });
    drawings.count = 0;
    const r = await renderInvoicePdf({ model: model(lines, signed), prefs });
    expect(r.pages).toBe(pages);
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
    expect(drawings.count).toBe(1);
  });
});
