// The figures on screen come only from what could be issued: an entry refused at its field
// counts as the empty field would.
import { describe, expect, it } from 'vitest';
import { computeTotals, formatAmount } from '../../invoice/money';
import { BLANK_LINE } from '../../invoice/preview';
import type { FormLine, InvoiceForm } from '../../invoice/types';
import { numberEntry } from '../shared/fields/NumberField';
import { countedForm, lineFigureText } from './countedForm';

const fixed = (typed: string): FormLine => ({ ...BLANK_LINE, mode: 'fixed', amount: numberEntry(typed) });
const rate = (typed: string, quantity: number): FormLine => ({ ...BLANK_LINE, mode: 'rate', rate: numberEntry(typed), quantity });

describe("a line's figure", () => {
  // [the line as the form holds it (the field's number of the text typed), its quantity refused, the figure]
  it.each<[string, FormLine, boolean, string]>([
    ['an amount', fixed('1,250.5'), false, '₹1,250.50'],
    ['an empty amount', fixed(''), false, '₹0.00'],
    ['"-0" as an amount', fixed('-0'), false, '₹0.00'],
    ['a negative amount, refused', fixed('-5'), false, '₹0.00'],
    ['an amount over the limit, refused', fixed('100000000001'), false, '₹0.00'],
    ['a rate × quantity', rate('10', 1234.5), false, '₹12,345.00'],
    ['a negative rate, refused', rate('-5', 2), false, '₹0.00'],
    // "1,234.5,6" typed: the field refuses it and the form still holds 1234.5 from its part.
    ['a quantity refused at its field', rate('10', 1234.5), true, '₹0.00'],
    ['a fixed line has no quantity field', fixed('7'), true, '₹7.00'],
  ])('%s', (_what, line, quantityRefused, figure) => expect(lineFigureText(line, quantityRefused)).toBe(figure));
});

it('the total counts refused entries, discount and tax rate as empty, and the form keeps them as typed', () => {
  const form = { items: [fixed('100'), fixed('-5'), rate('10', 3)], discount: -20, taxRate: 150 } as InvoiceForm;
  const shown = countedForm(form, (i) => i === 2);
  const totals = computeTotals(shown.items, shown.discount, 'igst', shown.taxRate);
  expect(formatAmount(totals.total)).toBe('100.00');
  expect(form.items[1].amount).toBe(-5);
  expect([form.discount, form.taxRate]).toEqual([-20, 150]);
});
