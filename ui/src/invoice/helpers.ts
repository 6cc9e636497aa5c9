// Money texts in paise, amounts typed by the user, payment modes, the status
// tag, today's date in India, financial years, save-dialog paths and CSV cells.

import { formatAmount } from './money';
import { plainNumberText } from './numberText';

export function paiseText(paise: number): string {
  if (!Number.isSafeInteger(paise)) throw new Error(`Not an amount in paise: ${paise}`);
  const abs = Math.abs(paise);
  return `${paise < 0 ? '-' : ''}${Math.floor(abs / 100)}.${String(abs % 100).padStart(2, '0')}`;
}

export const formatRupeePaise = (paise: number): string => `₹${formatAmount(paise / 100)}`;

export function paiseEditText(paise: number): string {
  const p = Math.max(0, Math.round(Number.isFinite(paise) ? paise : 0));
  return `${Math.floor(p / 100)}.${String(p % 100).padStart(2, '0')}`;
}

/**
 * Rupees typed as an amount → paise, or null when the text is no amount: the rupee sign and white
 * space go, the rest is read by the app's number reader (grouping commas only) and may hold at
 * most two decimals and no minus sign. An empty text is 0.
 */
export function parseAmountPaise(text: string): number | null {
  const t = plainNumberText(String(text ?? '').replace(/[₹\s]/g, ''));
  if (t === '') return 0;
  const m = t === null ? null : /^\+?(\d*)(?:\.(\d{0,2}))?$/.exec(t);
  if (!m) return null;
  const whole = Number(m[1] || '0');
  const paise = whole * 100 + Number((m[2] ?? '').padEnd(2, '0'));
  return Number.isSafeInteger(paise) && Number.isSafeInteger(whole) ? paise : null;
}

export const PAYMENT_MODES: ReadonlyArray<{ id: string; label: string }> = [
  { id: 'bank_transfer', label: 'Bank transfer' },
  { id: 'upi', label: 'UPI' },
  { id: 'cash', label: 'Cash' },
  { id: 'cheque', label: 'Cheque' },
  { id: 'other', label: 'Other' },
];

export const paymentModeLabel = (id: string): string => PAYMENT_MODES.find((m) => m.id === id)?.label ?? id;

export type TagColour = 'gray' | 'warm-gray' | 'green' | 'blue' | 'red' | 'cool-gray';

export function invoiceStatusTag(status: string, paymentStatus: string): { label: string; colour: TagColour } {
  if (status === 'cancelled') return { label: 'Cancelled', colour: 'gray' };
  if (status === 'draft') return { label: 'Draft', colour: 'warm-gray' };
  switch (paymentStatus) {
    case 'paid': return { label: 'Paid', colour: 'green' };
    case 'partially_paid': return { label: 'Partly paid', colour: 'blue' };
    case 'overdue': return { label: 'Overdue', colour: 'red' };
    default: return { label: 'Unpaid', colour: 'cool-gray' };
  }
}

/** Today's calendar date at UTC+05:30, whatever the machine's zone. */
export function todayIst(now: Date = new Date()): string {
  return new Date(now.getTime() + 330 * 60_000).toISOString().slice(0, 10);
}

export function monthOfDate(date: string): number | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(date ?? '');
  if (!m) return null;
  const month = Number(m[2]);
  return month >= 1 && month <= 12 ? month : null;
}

export function financialYearOf(date: string): number | null {
  const month = monthOfDate(date);
  if (month === null) return null;
  const year = Number(date.slice(0, 4));
  return month >= 4 ? year : year - 1;
}

export const financialYearLabel = (startYear: number): string =>
  `FY ${startYear}-${String((startYear + 1) % 100).padStart(2, '0')}`;

export const currentFinancialYear = (now: Date = new Date()): number => financialYearOf(todayIst(now)) as number;

export function joinExportPath(folder: string, fileName: string): string {
  if (!folder) return fileName;
  if (folder.endsWith('/') || folder.endsWith('\\')) return folder + fileName;
  if (folder.includes('\\') && !folder.includes('/')) return `${folder}\\${fileName}`;
  return `${folder}/${fileName}`;
}

// Spreadsheets skip leading spaces before they look for a formula sign, and some read the
// full-width equals sign as "=", so both count as the start of a formula.
const FORMULA_START = /^(?:[\t\r]|\s*[=+\-@\uFF1D])/;

/** A text cell: formula guard, then quoting. */
export function csvTextCell(text: string): string {
  const guarded = FORMULA_START.test(text) ? `'${text}` : text;
  return csvQuote(guarded);
}

/** An amount cell: quoting only, so a negative amount keeps its minus sign. */
export const csvAmountCell = (text: string): string => csvQuote(text);

export function csvQuote(cell: string): string {
  if (/[",\r\n]/.test(cell) || /^\s|\s$/.test(cell)) return `"${cell.replace(/"/g, '""')}"`;
  return cell;
}

/** A whole CSV file: byte-order mark, cells joined by commas, CR LF after every row. */
export const csvFile = (rows: readonly (readonly string[])[]): string =>
  `\uFEFF${rows.map((cells) => `${cells.join(',')}\r\n`).join('')}`;

/** A piece of a file name: every run of characters other than A–Z, a–z, 0–9, ".", "_" and "-" becomes "-". */
export const fileNamePart = (text: string): string => text.replace(/[^A-Za-z0-9._-]+/g, '-');
