import { describe, expect, it } from 'vitest';
import { LINE_MONEY_RANGE, MONEY_RANGE, PRESET_MONEY_RANGE, PAYMENT_TERMS_RANGE, SERIAL_DIGITS_RANGE, TAX_RATE_RANGE, numberRangeError, type NumberRange, steppedNumberText } from './numberRange';

describe('a number field keeps to its range', () => {
  it.each<[string, number, NumberRange, string | null]>([
    ['terms 0', 0, PAYMENT_TERMS_RANGE, null],
    ['terms 365', 365, PAYMENT_TERMS_RANGE, null],
    ['terms -3', -3, PAYMENT_TERMS_RANGE, 'Enter a whole number from 0 to 365'],
    ['terms 366', 366, PAYMENT_TERMS_RANGE, 'Enter a whole number from 0 to 365'],
    ['terms 30.5', 30.5, PAYMENT_TERMS_RANGE, 'Enter a whole number from 0 to 365'],
    ['digits 1', 1, SERIAL_DIGITS_RANGE, null],
    ['digits 8', 8, SERIAL_DIGITS_RANGE, null],
    ['digits 12', 12, SERIAL_DIGITS_RANGE, 'Enter a whole number from 1 to 8'],
    ['digits -2', -2, SERIAL_DIGITS_RANGE, 'Enter a whole number from 1 to 8'],
    ['tax rate 100', 100, TAX_RATE_RANGE, null],
    ['tax rate 0.25 (not a step of the spinner, still a rate)', 0.25, TAX_RATE_RANGE, null],
    ['tax rate 100.5', 100.5, TAX_RATE_RANGE, 'Enter a number from 0 to 100'],
    ['tax rate 150', 150, TAX_RATE_RANGE, 'Enter a number from 0 to 100'],
    ['tax rate -1', -1, TAX_RATE_RANGE, 'Enter a number from 0 to 100'],
    ['amount 0', 0, MONEY_RANGE, null],
    ['amount 1e9', 1e9, MONEY_RANGE, null],
    ['amount -0.01', -0.01, MONEY_RANGE, 'Enter a number of 0 or more'],
    ['no number', Number.NaN, MONEY_RANGE, 'Enter a number'],
    ['infinity', Number.POSITIVE_INFINITY, TAX_RATE_RANGE, 'Enter a number'],
    ['only a maximum', 7, { max: 5 }, 'Enter a number of 5 or less'],
    ['line amount at the limit', 100_000_000_000, LINE_MONEY_RANGE, null],
    ['line amount 1e16, past the limit', 1e16, LINE_MONEY_RANGE, 'Enter a number from 0 to 1,00,00,00,00,000'],
    ['line amount 1e21', 1e21, LINE_MONEY_RANGE, 'Enter a number from 0 to 1,00,00,00,00,000'],
    ['preset amount at what a preset stores', 1e9, PRESET_MONEY_RANGE, null],
    ['preset amount past it', 1e9 + 0.01, PRESET_MONEY_RANGE, 'Enter a number from 0 to 1,00,00,00,000'],
  ])('%s', (_name, value, range, message) => expect(numberRangeError(value, range)).toBe(message));
});

describe('the arrow keys step a number field', () => {
  it.each<[string, number | null, number, 1 | -1, NumberRange, string | null]>([
    ['up from 5', 5, 1, 1, {}, '6'],
    ['down from an empty field', null, 1, -1, MONEY_RANGE, '0'],
    ['tax rate up by a half', 17.5, 0.5, 1, TAX_RATE_RANGE, '18'],
    ['no float dust', 0.1, 0.2, 1, {}, '0.3'],
    ['kept to the maximum', 365, 1, 1, PAYMENT_TERMS_RANGE, '365'],
    ['kept to the minimum', 1, 1, -1, SERIAL_DIGITS_RANGE, '1'],
    ['text that is no number stays', Number.NaN, 1, 1, {}, null],
  ])('%s', (_name, entry, step, direction, range, text) => expect(steppedNumberText(entry, step, direction, range)).toBe(text));
});
