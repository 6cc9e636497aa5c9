// Numbers typed in any of India's scripts and grouped by commas are read as the same numbers; text
// that is no number (a stray comma, an exponent) is told apart from an empty field; every parser of
// typed numbers reads them alike.
import { describe, expect, it } from 'vitest';
import { parseAmountPaise } from '../../src/invoice/helpers';
import { latinDigits, readNumber } from '../../src/invoice/numberText';
import { parseQuantity } from '../../src/invoice/units';
import { parsePaymentTerms } from '../../src/screens/clients/clientForm';
import { rupeesTextToPaise } from '../../src/screens/clients/presetForm';
import { numberEntry } from '../../src/screens/shared/fields/NumberField';
import { serialDigits } from '../../src/screens/settings/businessRules';

describe('latinDigits', () => {
  it.each([
    ['Devanagari', '१२००', '1200'],
    ['Bengali', '১২০০', '1200'],
    ['Gurmukhi', '੧੨੦੦', '1200'],
    ['Gujarati', '૧૨૦૦', '1200'],
    ['Odia', '୧୨୦୦', '1200'],
    ['Tamil', '௧௨௦௦', '1200'],
    ['Telugu', '౧౨౦౦', '1200'],
    ['Kannada', '೧೨೦೦', '1200'],
    ['Malayalam', '൧൨൦൦', '1200'],
    ['every digit of one script', '०१२३४५६७८९', '0123456789'],
    ['scripts mixed with 0–9 and a point', '१8.५0', '18.50'],
    ['other letters of a script stay', 'रु १००', 'रु 100'],
  ])('%s: %s → %s', (_script, typed, latin) => expect(latinDigits(typed)).toBe(latin));
});

describe('readNumber', () => {
  it.each<[string, number | null]>([
    ['१२००', 1200],
    [' १८ ', 18],
    ['12.', 12],
    ['.5', 0.5],
    ['-2.5', -2.5],
    // A zero has no sign: "-0" is 0, never a figure "-0.00".
    ['-0', 0],
    ['-0.00', 0],
    ['-.0', 0],
    ['10000000000000000', 1e16],
    ['', null],
    ['  ', null],
    // Commas that group: in India's way, internationally, and with India's digits.
    ['1,23,456.78', 123456.78],
    ['12,34,56,789', 123456789],
    ['1,200', 1200],
    ['123,456', 123456],
    ['1,234,567.5', 1234567.5],
    ['१,२०,०००.५०', 120000.5],
    ['௧,௨௩,௪௫௬', 123456],
  ])('%j → %d', (typed, n) => expect(readNumber(typed)).toBe(n));

  it.each([
    // A comma that groups nothing: a decimal comma, a slip, or groups of the wrong size.
    '12,5', '1,2,3', '1,,000', ',5', '5,', '1,23.4,5', '1,2,', '1234,567', '1,2345', '12,34,56', '1,234,56,789', '0,500', '१२,५',
    // Exponents, and what is no decimal number at all.
    '1e3', '1e21', '5e', '1E-2', 'abc', '-', '.', '0x10', 'Infinity', '१२ab', '१.२.३',
  ])('%j is no number', (typed) => expect(readNumber(typed)).toBeNaN());
});

describe('every parser of a typed number reads it alike', () => {
  it.each<[string, () => unknown, unknown]>([
    ['a number field', () => numberEntry('१२००'), 1200],
    ['a number field, text that is no number', () => numberEntry('१२ab'), 0],
    ['serial digits', () => serialDigits('५'), 5],
    ['the payment amount', () => parseAmountPaise('१,०००.५०'), 100050],
    ['an item preset amount', () => rupeesTextToPaise('२५०.७५'), 25075],
    ['a quantity', () => parseQuantity('३.५', 'unit'), { ok: true, value: 3.5 }],
    ['a quantity on the clock', () => parseQuantity('४:३०', 'hour'), { ok: true, value: 4.5 }],
    ['payment terms', () => parsePaymentTerms('३०'), { ok: true, days: 30 }],
  ])('%s', (_what, read, expected) => expect(read()).toEqual(expected));

  // Each reads through the one rule: grouping commas are dropped, any other comma, an exponent
  // or a second point is no number, and a leading point is a fraction.
  it.each<[string, (text: string) => unknown, [string, unknown][]]>([
    ['a number field', numberEntry, [['1,23,456', 123456], ['12,5', 0], ['1e3', 0], ['.5', 0.5], ['-0', 0]]],
    ['serial digits', serialDigits, [['1,2', 3], ['.5e1', 3]]],
    ['the payment amount', parseAmountPaise, [['₹ 1,23,456.50', 12345650], ['12,5', null], ['1,2,3', null], ['1e3', null], ['.5', 50], ['5.', 500], ['.', null], ['-0', 0]]],
    ['an item preset amount', rupeesTextToPaise, [['1,234.50', 123450], ['12,5', 0], ['1e3', 0], ['.5', 50]]],
    ['a quantity', (t) => parseQuantity(t, 'unit'), [['1,000', { ok: true, value: 1000 }], ['12,5', { ok: false, error: 'Enter a number' }], ['.5', { ok: true, value: 0.5 }], ['-0', { ok: true, value: 0 }]]],
    ['payment terms', parsePaymentTerms, [['1,2', { ok: false }], ['12,5', { ok: false }], ['1e1', { ok: false }], ['30', { ok: true, days: 30 }]]],
  ])('%s', (_what, read, cases) => {
    for (const [typed, expected] of cases) expect([typed, read(typed)]).toEqual([typed, expected]);
  });
});
