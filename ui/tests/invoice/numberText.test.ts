// Numbers typed in any of India's scripts are read as the same numbers; text that is no number is
// told apart from an empty field; every parser of typed numbers reads them alike.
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
    ['१,२०,०००.५०', 120000.5],
    ['1,200', 1200],
    ['12.', 12],
    ['.5', 0.5],
    ['1e21', 1e21],
    ['10000000000000000', 1e16],
    ['', null],
    ['  ', null],
  ])('%j → %d', (typed, n) => expect(readNumber(typed)).toBe(n));

  it.each(['abc', '5e', '-', '1,2,', '0x10', 'Infinity', '१२ab', '१.२.३'])('%j is no number', (typed) => expect(readNumber(typed)).toBeNaN());
});

describe("every parser of a typed number reads India's digits", () => {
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
});
