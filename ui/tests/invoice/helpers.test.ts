import { describe, expect, it } from 'vitest';
import { formatQuantity, parseQuantity, quantityWithUnit, customUnitError, unitPer, unitShort } from '../../src/invoice/units';
import { addDays, formatDisplayDate } from '../../src/invoice/dates';
import { formatAmount } from '../../src/invoice/money';
import {
  csvAmountCell, csvTextCell, financialYearLabel, financialYearOf, invoiceStatusTag, joinExportPath, paiseEditText, paiseText,
  parseAmountPaise, todayIst, formatRupeePaise,
} from '../../src/invoice/helpers';
import { formatDocDate, formatPaise, formatRupees, rateText } from '../../src/pdf/model/format';

describe('quantities', () => {
  it.each([
    ['', 'unit', 0],
    ['4:30', 'hour', 4.5],
    ['4:30', 'minute', 4.5],
    ['1:30:30', 'hour', 1 + 30 / 60 + 30 / 3600],
    ['2.5', 'kg', 2.5],
    ['  12 ', 'unit', 12],
    ['.5', 'unit', 0.5],
    ['5.', 'unit', 5],
    ['10000000', 'unit', 10_000_000],
  ])('parses %j (%s) as %d', (text, unit, value) => {
    const r = parseQuantity(text, unit);
    expect(r.ok).toBe(true);
    if (r.ok) expect(r.value).toBeCloseTo(value, 12);
  });

  it.each([
    ['4:30', 'day', 'Only time units take h:mm'],
    ['1:30:30', 'minute', 'Use m:ss, for example 4:30'],
    ['4:3x', 'hour', 'Use h:mm, for example 4:30'],
    ['12345678:00', 'hour', 'Use h:mm, for example 4:30'],
    ['2:75', 'hour', 'Minutes and seconds go up to 59'],
    ['1:10:60', 'hour', 'Minutes and seconds go up to 59'],
    ['1.2345', 'unit', 'Use at most 3 decimal places'],
    ['-1', 'unit', 'Enter a number'],
    ['1e3', 'unit', 'Enter a number'],
    ['.', 'unit', 'Enter a number'],
    ['123456789', 'unit', 'Enter a number'],
    ['10000001', 'unit', 'That quantity is too large'],
  ])('refuses %j (%s): %s', (text, unit, error) => {
    expect(parseQuantity(text, unit)).toEqual({ ok: false, error });
  });

  it.each([
    [4.5, 'hour', '4.5'],
    [1 + 30 / 60 + 30 / 3600, 'hour', '1:30:30'],
    [1 + 20 / 60, 'hour', '1:20'],
    [2.5, 'unit', '2.5'],
    [3, 'kg', '3'],
    [1 / 3, 'kg', '0.333'],
    [Number.NaN, 'unit', '0'],
    [1.25, 'hour', '1.25'],
  ])('formats %d %s as %s', (value, unit, text) => {
    expect(formatQuantity(value, unit)).toBe(text);
  });

  it('formats minutes with seconds and the unit short names', () => {
    expect(formatQuantity(2 + 10 / 60, 'minute')).toBe('2:10');
    expect(quantityWithUnit(12.5, 'km')).toBe('12.5 km');
    expect(quantityWithUnit(3, 'unit')).toBe('3');
    expect(quantityWithUnit(2, 'bundle')).toBe('2 bundle');
    expect(unitShort(' Hour ')).toBe('hr');
    expect(unitPer('sqft')).toBe('per sq ft');
  });

  it('checks custom units', () => {
    expect(customUnitError('  ')).toBe('Enter a unit');
    expect(customUnitError('abcdefghijklm')).toBe('Use at most 12 characters');
    expect(customUnitError('-box')).toBe('Use letters, digits, spaces, . / or -');
    expect(customUnitError('sq. m/day')).toBeNull();
  });
});

describe('money texts', () => {
  it.each([
    [123456789, '₹12,34,567.89'],
    [100, '₹1.00'],
    [-5, '-₹0.05'],
    [0, '₹0.00'],
    [123456789012, '₹1,23,45,67,890.12'],
    [Number.NaN, '₹0.00'],
  ])('formatPaise(%d) is %s', (paise, text) => {
    expect(formatPaise(paise)).toBe(text);
  });

  it('prints rupees, rates and amounts', () => {
    expect(formatRupees(999.99, false)).toBe('999.99');
    expect(formatRupees(-1234.5)).toBe('-₹1,234.50');
    expect(formatRupees(0.125)).toBe('₹0.13');
    expect(rateText(9)).toBe('9%');
    expect(rateText(2.5)).toBe('2.5%');
    expect(rateText(0.125)).toBe('0.13%');
    expect(formatAmount(1234567.5)).toBe('12,34,567.50');
    expect(formatAmount(Number.POSITIVE_INFINITY)).toBe('0.00');
    expect(formatRupeePaise(170400000)).toBe('₹17,04,000.00');
  });

  it.each([
    [123405, '1234.05'],
    [-50, '-0.50'],
    [0, '0.00'],
  ])('paiseText(%d) is %s', (p, t) => expect(paiseText(p)).toBe(t));

  it('refuses paise that are not safe integers', () => {
    expect(() => paiseText(1.5)).toThrow('Not an amount in paise: 1.5');
    expect(() => paiseText(2 ** 53)).toThrow('Not an amount in paise');
  });

  it.each([
    [5, '0.05'],
    [-3, '0.00'],
    [12345.6, '123.46'],
  ])('paiseEditText(%d) is %s', (p, t) => expect(paiseEditText(p)).toBe(t));

  it.each([
    ['', 0],
    ['₹ 1,234.5', 123450],
    ['12.05', 1205],
    ['12.', 1200],
    ['12.345', null],
    ['-5', null],
    ['abc', null],
    ['99999999999999999', null],
  ])('parseAmountPaise(%j) is %s', (text, paise) => expect(parseAmountPaise(text)).toBe(paise));
});

describe('dates', () => {
  it.each([
    ['2025-09-05', '05 Sept 2025'],
    ['2024-02-29', '29 Feb 2024'],
    ['2024-02-30', '2024-02-30'],
    ['2024-13-01', '2024-13-01'],
    ['', ''],
    ['soon', 'soon'],
    ['2026-04-01T10:00:00Z', '01 Apr 2026'],
  ])('formatDocDate(%j) is %j', (text, out) => expect(formatDocDate(text)).toBe(out));

  it('shows dates on screen in the en-GB form', () => {
    expect(formatDisplayDate('2026-04-01')).toBe('01 Apr 2026');
    expect(formatDisplayDate('2026-09-30')).toBe('30 Sept 2026');
    expect(formatDisplayDate('not a date')).toBe('not a date');
    expect(formatDisplayDate('')).toBe('');
  });

  it('adds days on the local calendar', () => {
    expect(addDays('2026-01-30', 30)).toBe('2026-03-01');
    expect(addDays('2024-02-28', 1)).toBe('2024-02-29');
    expect(addDays('2026-01-01', Number.NaN)).toBe('2026-01-01');
  });

  it('takes today at UTC+05:30 whatever the zone', () => {
    expect(todayIst(new Date('2026-03-31T18:29:00Z'))).toBe('2026-03-31');
    expect(todayIst(new Date('2026-03-31T18:30:00Z'))).toBe('2026-04-01');
  });

  it.each([
    ['2026-03-15', 2025, 'FY 2025-26'],
    ['2026-04-01', 2026, 'FY 2026-27'],
    ['2099-04-01', 2099, 'FY 2099-00'],
  ])('financial year of %s', (date, year, label) => {
    expect(financialYearOf(date)).toBe(year);
    expect(financialYearLabel(year)).toBe(label);
  });

  it('has no financial year for malformed dates', () => {
    expect(financialYearOf('2026-13-01')).toBeNull();
    expect(financialYearOf('2026-3-01')).toBeNull();
  });
});

describe('paths, tags and CSV cells', () => {
  it.each([
    ['', 'a.pdf', 'a.pdf'],
    ['C:\\Users\\me\\', 'a.pdf', 'C:\\Users\\me\\a.pdf'],
    ['C:\\Users\\me', 'a.pdf', 'C:\\Users\\me\\a.pdf'],
    ['/home/me', 'a.pdf', '/home/me/a.pdf'],
    ['/home/me/', 'a.pdf', '/home/me/a.pdf'],
  ])('joinExportPath(%j, %j)', (folder, name, out) => expect(joinExportPath(folder, name)).toBe(out));

  it('tags invoices by status and payment', () => {
    expect(invoiceStatusTag('cancelled', 'paid')).toEqual({ label: 'Cancelled', colour: 'gray' });
    expect(invoiceStatusTag('issued', 'partially_paid')).toEqual({ label: 'Partly paid', colour: 'blue' });
    expect(invoiceStatusTag('issued', 'none').label).toBe('Unpaid');
  });

  it('guards formulas in text cells but not in amounts', () => {
    expect(csvTextCell('=SUM(A1)')).toBe("'=SUM(A1)");
    expect(csvTextCell('-x, y')).toBe('"\'-x, y"');
    expect(csvTextCell('say "hi"')).toBe('"say ""hi"""');
    expect(csvTextCell(' padded')).toBe('" padded"');
    expect(csvAmountCell('-12.50')).toBe('-12.50');
  });

  it.each([
    ['  =1+1', "'  =1+1"],
    ['\u00a0@cmd', "'\u00a0@cmd"],
    ['\uFF1DSUM(A1)', "'\uFF1DSUM(A1)"],
    ['\tx', "'\tx"],
    ['a=b', 'a=b'],
    ['  plain', '"  plain"'],
  ])('guards %j as a formula after leading spaces', (text, cell) => expect(csvTextCell(text)).toBe(cell));
});
