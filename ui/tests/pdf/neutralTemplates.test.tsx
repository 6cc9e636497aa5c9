// The neutral family: one-page compression of the four gaps, the LETTER
// deficit, monogram's initials, serenity's shapes and HSN sublines.
import { beforeAll, describe, expect, it } from 'vitest';
import { renderInvoiceLaidOut, renderInvoicePdf, frameForPrefs } from '../../src/pdf/assembly/renderInvoicePdf';
import type { NNode } from '../../src/pdf/audit/normalize';
import { fixtureInvoice, sampleSupplier } from '../../src/pdf/fixtures/selftestFixtures';
import { buildInvoiceDocModel, type InvoiceDocModel } from '../../src/pdf/model/docModel';
import { defaultRenderPrefs, type RenderPrefs } from '../../src/pdf/model/renderPrefs';
import { setActiveScale, DEFAULT_SCALE } from '../../src/pdf/model/typography';
import { LEGIBLE_FLOOR } from '../../src/pdf/kit/measure';
import {
  compressionAmount, NEUTRAL_VARIANTS, planNeutral, serenityShapeBoxes, supplierInitials, type NeutralId, type NeutralPlan,
} from '../../src/pdf/templates/neutral';
import type { Invoice } from '../../src/invoice/types';
import { computeTotals } from '../../src/invoice/money';
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { fonts } from './setup';

beforeAll(fonts);

const prefs = (templateId: NeutralId, pageSize: 'A4' | 'LETTER' = 'A4'): RenderPrefs => ({ ...defaultRenderPrefs(), templateId, pageSize });

function model(lines: number, edit: Partial<Invoice> = {}): InvoiceDocModel {
  const invoice = { ...fixtureInvoice('N/2026-001', lines, true), ...edit };
  return buildInvoiceDocModel({ invoice, vendor: sampleSupplier(true), appVersion: '0.0.0-test' });
}

function plan(id: NeutralId, m: InvoiceDocModel, pageSize: 'A4' | 'LETTER' = 'A4'): NeutralPlan {
  const v = NEUTRAL_VARIANTS[id];
  setActiveScale(v.roles);
  try {
    return planNeutral(v, m, frameForPrefs(prefs(id, pageSize)), null);
  } finally {
    setActiveScale(DEFAULT_SCALE);
  }
}

/**
 * A linea invoice whose nominal estimate overflows the page by an amount in [lo, hi]: notes lines (or, with
 * `address`, client address lines after one note) are added one by one.
 */
function overflowing(lo: number, hi: number, grow: 'notes' | 'address' = 'notes'): { m: InvoiceDocModel; p: NeutralPlan } {
  for (let n = 0; n < 80; n += 1) {
    const lines = Array.from({ length: n }, (_, i) => `${grow === 'notes' ? 'Note' : 'Address'} line ${i + 1} about the work`).join('\n');
    const m = model(1, grow === 'notes' ? { notes: lines, bankSnapshot: '', bankAccountId: null } : { notes: 'One note', clientAddress: lines, bankSnapshot: '', bankAccountId: null });
    const p = plan('linea', m);
    if (p.overflow >= lo && p.overflow <= hi) return { m, p };
  }
  throw new Error(`no linea invoice overflows by ${lo}..${hi} pt`);
}

describe('neutral one-page fit', () => {
  it.each([
    ['an overflow within the room', 30, 74.5, 0, 30],
    ['an overflow beyond the room', 100, 74.5, 0, 0],
    ['no overflow on LETTER: the deficit', -5, 74.5, 49.89, 49.89],
    ['an overflow larger than the deficit', 60, 74.5, 49.89, 60],
  ])('compresses by %s', (_label, overflow, room, deficit, expected) => {
    expect(compressionAmount(overflow, room, deficit)).toBe(expected);
  });

  it('draws a linea invoice 30 pt over A4 on one page with its gaps compressed', async () => {
    const { m, p } = overflowing(25, 35);
    expect(p.amount).toBeCloseTo(p.overflow, 6);
    expect(p.gaps.top).toBeLessThan(NEUTRAL_VARIANTS.linea.topGap[0]);
    expect(p.gaps.table).toBeLessThan(NEUTRAL_VARIANTS.linea.tableGap[0]);
    const r = await renderInvoicePdf({ model: m, prefs: prefs('linea') });
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
    expect(r.pages).toBe(1);
  });

  it('closes the gaps only to start the table on page 1 when the overflow is beyond them; the drawn invoice then takes the tightest form, on one page', async () => {
    // Notes would move beside the signature: the overflow comes from the client's address.
    const { m, p } = overflowing(p0Room() + 10, p0Room() + 60, 'address');
    expect(p.amount).toBe(0);
    // The lone row comes with the totals: the gaps above the table close just enough for them, not more.
    expect(p.flow.lead + p.guardH).toBeLessThanOrEqual(frameForPrefs(prefs('linea')).contentHeight);
    expect(p.flow.lead + p.guardH).toBeGreaterThan(frameForPrefs(prefs('linea')).contentHeight - 2);
    // The render finds the spill and plans once more with the gaps closing to half their least.
    const r = await renderInvoicePdf({ model: m, prefs: prefs('linea') });
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
    expect(r.pages).toBe(1);
  });

  it.each(['linea', 'monogram', 'serenity'] as const)('%s on LETTER compresses by at least the height deficit', (id) => {
    const p = plan(id, model(3), 'LETTER');
    expect(p.amount).toBeGreaterThanOrEqual(49.89);
    const nominal = NEUTRAL_VARIANTS[id].tableGap[0];
    expect(p.gaps.table).toBeLessThan(nominal);
  });
});

/** The room of linea's gaps with notes (top, info, table, notes) for a one-line invoice. */
function p0Room(): number {
  return plan('linea', model(1, { notes: 'One note', bankSnapshot: '', bankAccountId: null })).room;
}

describe('neutral details', () => {
  it.each([
    ['Acme Trading Company', 'AC'],
    ['selftest studio', 'SS'],
    ['Zenith', 'Z'],
    ['  & Sons  4U ', 'S4'],
    ['', ''],
    // A first letter is its whole grapheme cluster: conjunct and vowel sign stay with it.
    ['ശ്രീലക്ഷ്മി സ്റ്റോഴ്സ്', 'ശ്രീസ്റ്റോ'],
    ['क्षितिज ट्रेडर्स', 'क्षिट्रे'],
    ['Émile Ōtsuka', 'ÉŌ'],
  ])('monogram initials of "%s" are "%s"', (name, initials) => {
    expect(supplierInitials(name)).toBe(initials);
  });

  it("raises serenity's shapes by 0.64 of the LETTER deficit", () => {
    const a4 = serenityShapeBoxes(frameForPrefs(prefs('serenity')));
    const letter = serenityShapeBoxes(frameForPrefs(prefs('serenity', 'LETTER')));
    expect(a4[0]).toMatchObject({ x: 38.5, y: 420.5 });
    expect(a4[1].y).toBeCloseTo(410.5 - 267.84, 2);
    a4.forEach((b, i) => expect(b.y - letter[i].y).toBeCloseTo(0.64 * 49.89, 1));
  });

  it('prints HSN/SAC under the description in serenity and as a column in linea and monogram', () => {
    const m = model(2);
    const s = plan('serenity', m);
    expect(s.header).not.toContain('HSN/SAC');
    expect(s.rows[0][0]).toContainEqual(expect.objectContaining({ text: 'HSN/SAC: 998397' }));
    for (const id of ['linea', 'monogram'] as const) {
      const p = plan(id, m);
      expect(p.header).toContain('HSN/SAC');
      expect(p.rows[0][1]).toMatchObject({ text: '998397' });
    }
  });

  it("lowers linea's title tracking so that its rule stays at least 40 pt long", () => {
    const m = model(1);
    const long = { ...m, docTitle: 'Proforma Tax Invoice Copy' };
    expect(plan('linea', m).titleRole.tracking).toBe(0.2);
    expect(plan('linea', long).titleRole.tracking).toBe(0.12);
  });
});

describe('a long HSN/SAC code', () => {
  const rowCells = (pages: Array<{ nodes: NNode[] }>, row: number): NNode[] => {
    const find = (nodes: NNode[]): NNode | null => nodes.reduce<NNode | null>((got, n) => got ?? (n.id === `tbl-row-${row}` ? n : find(n.children)), null);
    return pages.map((p) => find(p.nodes)).find(Boolean)?.children ?? [];
  };
  const linesOf = (n: NNode | undefined): string[] => (n ? [...(n.lines ?? []).map((l) => l.text.trim()), ...n.children.flatMap(linesOf)] : []);
  const heading = (pages: Array<{ nodes: NNode[] }>) => {
    const all = (nodes: NNode[]): NNode[] => nodes.flatMap((n) => [n, ...all(n.children)]);
    return all(pages[0].nodes).filter((n) => n.lines?.some((l) => l.text.trim() === 'DESCRIPTION')).map((n) => n.size);
  };

  const sizes = (n: NNode | undefined): number[] => (n ? [...(n.lines?.length ? [n.size ?? 0] : []), ...n.children.flatMap(sizes)] : []);
  const words = (n: NNode | undefined): string[] => linesOf(n).join(' ').split(/\s+/).filter(Boolean);

  it.each([
    ['a list', '2707 20 00 / 2707 30 00 / 3814 00 10', '2707 20 00'],
    ['a code with its words', '998314 - Information technology design and development services', '998314'],
    ['a list parted by spaces', '85441110 85441190 39172390', '85441110'],
    ['a long token', '99831499831499831499998314', '998314'],
  ])('%s wraps in its column at its size: the description keeps its words and size, the heading its size', async (_label, code, single) => {
    const withCode = (hsnSac: string) => {
      const inv = fixtureInvoice('N/2026-001', 3, true);
      return buildInvoiceDocModel({ invoice: { ...inv, items: inv.items.map((it, i) => (i === 0 ? { ...it, hsnSac } : it)) }, vendor: sampleSupplier(true), appVersion: '0.0.0-test' });
    };
    for (const id of ['linea', 'monogram'] as const) {
      const r = await renderInvoiceLaidOut({ model: withCode(code), prefs: prefs(id, 'LETTER') });
      const twin = await renderInvoiceLaidOut({ model: withCode(single), prefs: prefs(id, 'LETTER') });
      expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
      expect(r.pages).toBe(twin.pages);
      expect(heading(r.layout)).toEqual(heading(twin.layout));
      for (const row of [0, 1, 2]) {
        const [desc, twinDesc] = [rowCells(r.layout, row)[0], rowCells(twin.layout, row)[0]];
        expect(words(desc)).toEqual(words(twinDesc));
        expect(sizes(desc)).toEqual(sizes(twinDesc));
      }
      // Every character of the code, on lines of its own cell, at the size of the twin's code; only a
      // code wider than the whole column is drawn smaller, not under the floor.
      const cell = rowCells(r.layout, 0)[1];
      expect(linesOf(cell).join('').replace(/\s/g, '')).toBe(code.replace(/\s/g, ''));
      if (code === '99831499831499831499998314') expect(Math.min(...sizes(cell))).toBeGreaterThanOrEqual(LEGIBLE_FLOOR);
      else {
        expect(linesOf(cell).length).toBeGreaterThan(1);
        expect(Math.min(...sizes(cell))).toBe(Math.min(...sizes(rowCells(twin.layout, 0)[1])));
      }
    }
  });
});

describe('linea in its tightest form', () => {
  it('keeps a wide wordmark above the title when the title row cannot hold the title, its gaps and the logo', async () => {
    const bytes = readFileSync(resolve(__dirname, '../../public/brand/kelmarcis-wordmark-dark.png'));
    const [width, height] = [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
    const logo = { dataUri: `data:image/png;base64,${bytes.toString('base64')}`, width, height, aspect: width / height, density: 0.3, kind: 'wordmark' as const, includesName: true, hasKnockout: false };
    // A cancelled four-line invoice with a PO number and a discount: it fits one page only in the tightest form.
    const base = fixtureInvoice('E/2026-001', 4, true);
    const t = computeTotals(base.items, 500, base.taxType, base.taxRate);
    const invoice = { ...base, status: 'cancelled', poNumber: 'PO-7781', dueDate: '', discount: t.discount, subtotal: t.subtotal, cgstAmount: t.cgst, sgstAmount: t.sgst, total: t.total };
    const m = buildInvoiceDocModel({ invoice, vendor: sampleSupplier(true), logo, appVersion: '0.0.0-test' });
    const r = await renderInvoicePdf({ model: m, prefs: { ...prefs('linea'), logo: { show: true } } });
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
    expect(r.pages).toBe(1);
  });
});
