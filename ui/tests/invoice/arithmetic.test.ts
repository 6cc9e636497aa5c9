import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { describe, expect, it } from 'vitest';
import { computeTotals, divHalfUp, linePaise, toPaise } from '../../src/invoice/money';
import { amountInWords, paiseInWords } from '../../src/invoice/words';

interface Case {
  name: string;
  lines: Array<{ mode: string; rate?: number; quantity?: number; amount?: number }>;
  discount: number;
  taxType: string;
  taxRate: number;
  expect: { linePaise: number[]; subtotal: number; discount: number; taxable: number; cgst: number; sgst: number; igst: number; total: number; words: string };
}

const fixture = JSON.parse(readFileSync(resolve(__dirname, '../../../tests/fixtures/invoice_arithmetic.json'), 'utf8')) as {
  cases: Case[];
  words: Array<{ paise: string; words: string }>;
};

const paise = (rupees: number) => Math.round(rupees * 100);

describe('computeTotals against the core arithmetic fixture', () => {
  it.each(fixture.cases.map((c) => [c.name, c] as const))('%s', (_name, c) => {
    expect(c.lines.map((l) => linePaise(l))).toEqual(c.expect.linePaise);
    const t = computeTotals(c.lines, c.discount, c.taxType, c.taxRate);
    expect({
      subtotal: paise(t.subtotal), discount: paise(t.discount), taxable: paise(t.taxable),
      cgst: paise(t.cgst), sgst: paise(t.sgst), igst: paise(t.igst), total: paise(t.total),
    }).toEqual({
      subtotal: c.expect.subtotal, discount: c.expect.discount, taxable: c.expect.taxable,
      cgst: c.expect.cgst, sgst: c.expect.sgst, igst: c.expect.igst, total: c.expect.total,
    });
    expect(paise(t.taxTotal)).toBe(c.expect.cgst + c.expect.sgst + c.expect.igst);
    expect(amountInWords(t.total)).toBe(c.expect.words);
  });

  it.each(fixture.words.map((w) => [w.paise, w.words] as const))('words of %s paise', (p, words) => {
    expect(paiseInWords(BigInt(p))).toBe(words);
  });
});

describe('arithmetic helpers', () => {
  it('rounds rupees to paise with halves upward', () => {
    expect(toPaise(12.345)).toBe(1235);
    expect(toPaise(Number.NaN)).toBe(0);
    expect(divHalfUp(5, 2)).toBe(3);
    expect(divHalfUp(4, 3)).toBe(1);
  });

  it('matches the core on the examples the editor relies on', () => {
    const t = computeTotals([{ mode: 'fixed', amount: 1000.05 }], 0, 'cgst_sgst', 18);
    expect([t.cgst, t.sgst, t.total]).toEqual([90, 90, 1180.05]);
    expect(computeTotals([{ mode: 'fixed', amount: 100 }], 0, 'none', 18).taxTotal).toBe(0);
  });

  it('spells rupee amounts for the preview invoice', () => {
    expect(amountInWords(1234.5)).toBe('Indian Rupees One Thousand Two Hundred Thirty Four and Fifty Paise Only');
    expect(amountInWords(10_00_00_00_000)).toBe('Indian Rupees One Thousand Crore Only');
    expect(amountInWords(-110, '')).toBe('One Hundred Ten Only');
    expect(amountInWords(0.999)).toBe('Indian Rupees One Only');
  });
});
