// Units of measure and quantity parsing/formatting for invoice lines.

import { latinDigits, plainNumberText } from './numberText';

export type UnitGroup = 'Count' | 'Time' | 'Distance' | 'Area' | 'Weight' | 'Volume';
export type ClockKind = 'hours' | 'minutes';

export interface UnitRow {
  id: string;
  label: string;
  noun: string;
  short: string;
  group: UnitGroup;
  clock?: ClockKind;
  erpnextUom: string;
}

export const UNIT_GROUPS: readonly UnitGroup[] = ['Count', 'Time', 'Distance', 'Area', 'Weight', 'Volume'];

export const UNITS: readonly UnitRow[] = [
  { id: 'unit', label: 'Unit', noun: 'unit', short: '', group: 'Count', erpnextUom: 'Nos' },
  { id: 'piece', label: 'Piece', noun: 'piece', short: 'pc', group: 'Count', erpnextUom: 'Nos' },
  { id: 'set', label: 'Set', noun: 'set', short: 'set', group: 'Count', erpnextUom: 'Set' },
  { id: 'session', label: 'Session', noun: 'session', short: 'session', group: 'Time', erpnextUom: 'Nos' },
  { id: 'second', label: 'Second', noun: 'second', short: 'sec', group: 'Time', erpnextUom: 'Second' },
  { id: 'minute', label: 'Minute', noun: 'minute', short: 'min', group: 'Time', clock: 'minutes', erpnextUom: 'Minute' },
  { id: 'hour', label: 'Hour', noun: 'hour', short: 'hr', group: 'Time', clock: 'hours', erpnextUom: 'Hour' },
  { id: 'day', label: 'Day', noun: 'day', short: 'day', group: 'Time', erpnextUom: 'Day' },
  { id: 'week', label: 'Week', noun: 'week', short: 'wk', group: 'Time', erpnextUom: 'Week' },
  { id: 'month', label: 'Month', noun: 'month', short: 'mo', group: 'Time', erpnextUom: 'Month' },
  { id: 'km', label: 'Kilometre', noun: 'km', short: 'km', group: 'Distance', erpnextUom: 'Kilometer' },
  { id: 'm', label: 'Metre', noun: 'm', short: 'm', group: 'Distance', erpnextUom: 'Meter' },
  { id: 'sqft', label: 'Square foot', noun: 'sq ft', short: 'sq ft', group: 'Area', erpnextUom: 'Square Foot' },
  { id: 'sqm', label: 'Square metre', noun: 'sq m', short: 'sq m', group: 'Area', erpnextUom: 'Square Meter' },
  { id: 'kg', label: 'Kilogram', noun: 'kg', short: 'kg', group: 'Weight', erpnextUom: 'Kg' },
  { id: 'litre', label: 'Litre', noun: 'litre', short: 'L', group: 'Volume', erpnextUom: 'Litre' },
];

export const CUSTOM_UNIT_MAX = 12;

export function unitById(text: string): UnitRow | undefined {
  const key = String(text ?? '').trim().toLowerCase();
  return UNITS.find((u) => u.id === key);
}

export const isKnownUnit = (text: string): boolean => unitById(text) !== undefined;

export function customUnitError(text: string): string | null {
  const t = String(text ?? '').trim();
  if (t === '') return 'Enter a unit';
  if (t.length > CUSTOM_UNIT_MAX) return `Use at most ${CUSTOM_UNIT_MAX} characters`;
  if (!/^[A-Za-z0-9][A-Za-z0-9 ./-]*$/.test(t)) return 'Use letters, digits, spaces, . / or -';
  return null;
}

export const isValidUnit = (text: string): boolean => isKnownUnit(text) || customUnitError(text) === null;
export const unitLabel = (text: string): string => unitById(text)?.label ?? String(text ?? '').trim();
export const unitShort = (text: string): string => {
  const row = unitById(text);
  return row ? row.short : String(text ?? '').trim();
};
export const unitPer = (text: string): string => `per ${unitById(text)?.noun ?? String(text ?? '').trim()}`;

export type QuantityParse = { ok: true; value: number } | { ok: false; error: string };

export function parseQuantity(text: string, unit: string): QuantityParse {
  const t = latinDigits(text).trim();
  if (t === '') return { ok: true, value: 0 };
  if (t.includes(':')) {
    const clock = unitById(unit)?.clock;
    if (!clock) return { ok: false, error: 'Only time units take h:mm' };
    const formError = clock === 'hours' ? 'Use h:mm, for example 4:30' : 'Use m:ss, for example 4:30';
    const m = /^(\d{1,7}):(\d{1,2})(?::(\d{1,2}))?$/.exec(t);
    if (!m) return { ok: false, error: formError };
    const whole = Number(m[1]);
    const second = Number(m[2]);
    const third = m[3] === undefined ? undefined : Number(m[3]);
    if (second > 59 || (third !== undefined && third > 59)) return { ok: false, error: 'Minutes and seconds go up to 59' };
    if (clock === 'minutes' && third !== undefined) return { ok: false, error: formError };
    const value = clock === 'hours' ? whole + second / 60 + (third ?? 0) / 3600 : whole + second / 60;
    return tooLarge(value) ?? { ok: true, value };
  }
  // Read as every number is (grouping commas only); a quantity has no sign and at most 8 + 3 digits.
  const plain = plainNumberText(t);
  if (plain === null || !/^\d{0,8}(\.\d{0,3})?$/.test(plain)) {
    if (plain !== null && /^\d*\.\d{4,}$/.test(plain)) return { ok: false, error: 'Use at most 3 decimal places' };
    return { ok: false, error: 'Enter a number' };
  }
  const value = Number(plain);
  return tooLarge(value) ?? { ok: true, value };
}

function tooLarge(value: number): QuantityParse | null {
  return value > 10_000_000 ? { ok: false, error: 'That quantity is too large' } : null;
}

const trimZeros = (s: string): string => (s.includes('.') ? s.replace(/0+$/, '').replace(/\.$/, '') : s);
const two = (n: number): string => String(n).padStart(2, '0');

export function formatQuantity(value: number, unit: string): string {
  if (!Number.isFinite(value)) return '0';
  const clock = unitById(unit)?.clock;
  if (!clock) return trimZeros(value.toFixed(3));
  const hundred = value * 100;
  if (Math.abs(hundred - Math.round(hundred)) <= 1e-7) return trimZeros(value.toFixed(2));
  const n = Math.floor(value + 1e-9);
  const rest = (value - n) * 60;
  const o = Math.floor(rest + 1e-9);
  if (clock === 'hours') {
    const l = Math.round((rest - o) * 60);
    if (l < 60 && Math.abs(n + o / 60 + l / 3600 - value) <= 1e-9) {
      return l === 0 ? `${n}:${two(o)}` : `${n}:${two(o)}:${two(l)}`;
    }
  } else {
    const s = Math.round((value - n) * 60);
    if (s < 60 && Math.abs(n + s / 60 - value) <= 1e-9) return `${n}:${two(s)}`;
  }
  return trimZeros(value.toFixed(4));
}

export function quantityWithUnit(value: number, unit: string): string {
  const q = formatQuantity(value, unit);
  const short = unitShort(unit);
  return short ? `${q} ${short}` : q;
}
