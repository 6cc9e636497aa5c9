// Every drawn template over a few invoices that stress it differently: no
// exception, no "error" finding of the layout audit, and the same bytes and
// fingerprint on a second render. One table of ids × page sizes × cases.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { renderInvoicePdf } from '../../src/pdf/assembly/renderInvoicePdf';
import { fixtureInvoice, sampleSupplier } from '../../src/pdf/fixtures/selftestFixtures';
import { buildInvoiceDocModel, type InvoiceDocModel } from '../../src/pdf/model/docModel';
import { defaultRenderPrefs, type RenderPrefs } from '../../src/pdf/model/renderPrefs';
import type { Invoice } from '../../src/invoice/types';
import { fonts } from './setup';

beforeAll(fonts);

/** The template ids under test: add an id here when its template is drawn. */
const TEMPLATE_IDS = [
  'classic',
  'linea', 'monogram', 'serenity', 'purple-pop', 'citrus-split',
  'crimson-grid', 'tangerine-ledger', 'slate-band', 'teal-swoosh', 'cobalt-stripe', 'highlighter', 'marble', 'monolith',
];

const logo: InvoiceDocModel['logo'] = {
  dataUri: `data:image/png;base64,${readFileSync(resolve(__dirname, '../../public/brand/favicon-32.png')).toString('base64')}`,
  width: 32, height: 32, aspect: 1, density: 0.5, kind: 'mark', includesName: false, hasKnockout: false,
};

function model(lines: number, registered: boolean, edit: Partial<Invoice> = {}, withLogo = false): InvoiceDocModel {
  const invoice = { ...fixtureInvoice('M/2026-001', lines, registered), ...edit };
  return buildInvoiceDocModel({ invoice, vendor: sampleSupplier(registered), logo: withLogo ? logo : undefined, appVersion: '0.0.0-test' });
}

interface Case {
  name: string;
  model: () => InvoiceDocModel;
  /** Render twice and compare bytes and fingerprint. */
  repeat?: boolean;
}

const CASES: Case[] = [
  { name: '3 lines, tax invoice, no logo', model: () => model(3, true), repeat: true },
  { name: '60 lines', model: () => model(60, true) },
  { name: 'cancelled, with a PO number, no due date', model: () => model(2, true, { status: 'cancelled', poNumber: 'PO-7781', dueDate: '' }) },
  { name: 'no HSN/SAC codes', model: () => model(4, true, { items: fixtureInvoice('x', 4, false).items }) },
  { name: 'with a logo', model: () => model(3, true, {}, true) },
  { name: 'unregistered supplier', model: () => model(5, false) },
];

const PAGE_SIZES = ['A4', 'LETTER'] as const;

const prefs = (templateId: string, pageSize: 'A4' | 'LETTER'): RenderPrefs => ({ ...defaultRenderPrefs(), templateId, pageSize, logo: { show: true } });

describe.each(TEMPLATE_IDS.flatMap((id) => PAGE_SIZES.map((size) => [id, size] as const)))('template %s on %s', (id, pageSize) => {
  it.each(CASES)('$name', async (c) => {
    const m = c.model();
    const r = await renderInvoicePdf({ model: m, prefs: prefs(id, pageSize) });
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
    expect(r.pages).toBeGreaterThan(0);
    if (c.repeat) {
      const again = await renderInvoicePdf({ model: m, prefs: prefs(id, pageSize) });
      expect(again.fingerprint).toBe(r.fingerprint);
      expect(Buffer.from(again.bytes).equals(Buffer.from(r.bytes))).toBe(true);
    }
  });
});
