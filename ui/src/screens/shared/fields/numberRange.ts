// The ranges of the app's number fields and the sentence an entry outside its range shows.

export interface NumberRange {
  min?: number;
  max?: number;
  /** Only whole numbers. */
  whole?: boolean;
}

export const PAYMENT_TERMS_RANGE: NumberRange = { min: 0, max: 365, whole: true };
export const SERIAL_DIGITS_RANGE: NumberRange = { min: 1, max: 8, whole: true };
export const TAX_RATE_RANGE: NumberRange = { min: 0, max: 100 };
/** Discounts in rupees (an invoice takes off at most its subtotal). */
export const MONEY_RANGE: NumberRange = { min: 0 };
/** The largest rate or fixed amount of a line, in rupees, an invoice can hold. */
export const LINE_VALUE_LIMIT = 100_000_000_000;
/** Rates and fixed amounts of a line, in rupees. */
export const LINE_MONEY_RANGE: NumberRange = { min: 0, max: LINE_VALUE_LIMIT };
/** The amount or rate of an item preset, in rupees: at most 10^11 paise are stored. */
export const PRESET_MONEY_RANGE: NumberRange = { min: 0, max: 1_000_000_000 };

/** A bound as the sentence shows it, grouped as in India (1,00,00,00,00,000). */
const bound = (n: number): string => n.toLocaleString('en-IN', { maximumFractionDigits: 20 });

function rangeText({ min, max, whole }: NumberRange): string {
  const kind = whole ? 'a whole number' : 'a number';
  if (min !== undefined && max !== undefined) return `Enter ${kind} from ${bound(min)} to ${bound(max)}`;
  if (min !== undefined) return `Enter ${kind} of ${bound(min)} or more`;
  if (max !== undefined) return `Enter ${kind} of ${bound(max)} or less`;
  return `Enter ${kind}`;
}

/** Why a field's number may not be used, or null when it lies in the range. NaN stands for text that is no number. */
export function numberRangeError(value: number, range: NumberRange): string | null {
  if (!Number.isFinite(value)) return 'Enter a number';
  const outside =
    (range.min !== undefined && value < range.min) ||
    (range.max !== undefined && value > range.max) ||
    (range.whole === true && !Number.isInteger(value));
  return outside ? rangeText(range) : null;
}

/**
 * The text an arrow key leaves in a number field: the entry one `step` up (+1) or down (-1), kept
 * to the range, with no more decimals than the entry and the step have. Null where the entry is
 * no number, so the key leaves it alone.
 */
export function steppedNumberText(entry: number | null, step: number, direction: 1 | -1, range: NumberRange = {}): string | null {
  if (entry !== null && !Number.isFinite(entry)) return null;
  const decimals = (x: number) => (String(x).split('.')[1] ?? '').length;
  const from = entry ?? 0;
  const places = Math.min(Math.max(decimals(from), decimals(step)), 10);
  let next = Number((from + direction * step).toFixed(places));
  if (range.max !== undefined) next = Math.min(next, range.max);
  if (range.min !== undefined) next = Math.max(next, range.min);
  return String(next);
}
