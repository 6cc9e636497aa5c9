// The Invoices screen's list logic: filters, sorting, pages, totals, the financial-year
// summary and the options of the filter selects. Everything works on the rows of one load.
import { currentFinancialYear, financialYearOf as yearOfDate, monthOfDate as monthOf } from '../../invoice/helpers';
import { naturalCompare } from '../shared/list/naturalCompare';
import { searchForm, searchTexts } from '../shared/list/searchForm';
import type { InvoiceListRow } from './records';

// Dates repeat across thousands of rows, and the summary, the options and the filters all ask
// for their year and month: each distinct date is parsed once.
const parsedDates = new Map<string, { year: number | null; month: number | null }>();
function parsedDate(date: string) {
  let p = parsedDates.get(date);
  if (p === undefined) {
    p = { year: yearOfDate(date), month: monthOf(date) };
    if (parsedDates.size > 50_000) parsedDates.clear();
    parsedDates.set(date, p);
  }
  return p;
}
const financialYearOf = (date: string): number | null => parsedDate(date).year;
const monthOfDate = (date: string): number | null => parsedDate(date).month;

export type StatusFilter = 'all' | 'issued' | 'unpaid' | 'partially_paid' | 'paid' | 'overdue' | 'cancelled';

export const STATUS_OPTIONS: ReadonlyArray<{ value: StatusFilter; label: string }> = [
  { value: 'all', label: 'All statuses' },
  { value: 'issued', label: 'Issued' },
  { value: 'unpaid', label: 'Unpaid' },
  { value: 'partially_paid', label: 'Partly paid' },
  { value: 'paid', label: 'Paid' },
  { value: 'overdue', label: 'Overdue' },
  { value: 'cancelled', label: 'Cancelled' },
];

export interface Filters {
  search: string;
  status: StatusFilter;
  fy: number | 'all';
  month: number | 'all';
  client: string | 'all';
}

export const DEFAULT_FILTERS: Filters = { search: '', status: 'all', fy: 'all', month: 'all', client: 'all' };

export const filtersActive = (f: Filters): boolean =>
  f.search !== '' || f.status !== 'all' || f.fy !== 'all' || f.month !== 'all' || f.client !== 'all';

const settled = (r: InvoiceListRow): number => r.paidPaise + r.tdsPaise;

function statusMatches(r: InvoiceListRow, status: StatusFilter): boolean {
  const issued = r.status === 'issued';
  switch (status) {
    case 'all': return true;
    case 'issued': return issued;
    case 'cancelled': return r.status === 'cancelled';
    case 'unpaid': return issued && settled(r) === 0;
    case 'partially_paid': return issued && settled(r) > 0 && r.balancePaise > 0;
    case 'paid': return issued && r.paymentStatus === 'paid';
    case 'overdue': return issued && r.paymentStatus === 'overdue';
  }
}

const searchText = searchTexts((r: InvoiceListRow) => [r.number, r.clientName, r.poNumber]);

// A name stored with spaces around it, or with its accents in another form ("e" and U+0301 for
// "é"), is the same client as the person reads it: one option, which finds every such row.
const clientOption = (r: InvoiceListRow): string => r.clientName.trim().normalize('NFC');

/** A predicate for the filters; the search text is prepared once. */
export function rowFilter(f: Filters): (r: InvoiceListRow) => boolean {
  const needle = searchForm(f.search);
  return (r) => {
    if (needle && !searchText(r).includes(needle)) return false;
    if (!statusMatches(r, f.status)) return false;
    if (f.fy !== 'all' && financialYearOf(r.invoiceDate) !== f.fy) return false;
    if (f.month !== 'all' && monthOfDate(r.invoiceDate) !== f.month) return false;
    if (f.client !== 'all' && clientOption(r) !== f.client) return false;
    return true;
  };
}

export const filterRows = (rows: readonly InvoiceListRow[], f: Filters): InvoiceListRow[] => rows.filter(rowFilter(f));

export type SortKey = 'number' | 'date' | 'client' | 'total' | 'balance' | 'status';
export interface Sort {
  key: SortKey;
  dir: 'asc' | 'desc';
}

export const DEFAULT_SORT: Sort = { key: 'date', dir: 'desc' };

export const SORT_COLUMNS: ReadonlyArray<{ key: SortKey; label: string }> = [
  { key: 'number', label: 'Number' },
  { key: 'date', label: 'Date' },
  { key: 'client', label: 'Client' },
  { key: 'total', label: 'Total' },
  { key: 'balance', label: 'Balance' },
  { key: 'status', label: 'Status' },
];

const STATUS_RANK: Readonly<Record<string, number>> = { overdue: 0, unpaid: 1, partially_paid: 2, paid: 3, none: 4 };

export function statusRank(r: InvoiceListRow): number {
  if (r.status === 'cancelled') return 5;
  return STATUS_RANK[r.paymentStatus] ?? 4;
}

const COMPARE: Record<SortKey, (a: InvoiceListRow, b: InvoiceListRow) => number> = {
  number: (a, b) => naturalCompare(a.number, b.number),
  client: (a, b) => naturalCompare(a.clientName, b.clientName),
  date: (a, b) => (a.invoiceDate < b.invoiceDate ? -1 : a.invoiceDate > b.invoiceDate ? 1 : 0),
  total: (a, b) => a.totalPaise - b.totalPaise,
  balance: (a, b) => a.balancePaise - b.balancePaise,
  status: (a, b) => statusRank(a) - statusRank(b),
};

/** A sorted copy; equal keys keep the newest id first in both directions. */
export function sortRows(rows: readonly InvoiceListRow[], sort: Sort): InvoiceListRow[] {
  const compare = COMPARE[sort.key];
  const sign = sort.dir === 'asc' ? 1 : -1;
  return [...rows].sort((a, b) => Math.sign(compare(a, b)) * sign || b.id - a.id);
}

/** The sort after a click on a column header. */
export function nextSort(current: Sort, key: SortKey): Sort {
  if (current.key === key) return { key, dir: current.dir === 'asc' ? 'desc' : 'asc' };
  return { key, dir: key === 'date' || key === 'total' || key === 'balance' ? 'desc' : 'asc' };
}

export interface Totals {
  count: number;
  invoicedPaise: number;
  receivedPaise: number;
  tdsPaise: number;
  outstandingPaise: number;
}

/** Totals of a list: every row counts, only rows that are not cancelled add their amounts. */
export function listTotals(rows: readonly InvoiceListRow[]): Totals {
  const t: Totals = { count: rows.length, invoicedPaise: 0, receivedPaise: 0, tdsPaise: 0, outstandingPaise: 0 };
  for (const r of rows) {
    if (r.status === 'cancelled') continue;
    t.invoicedPaise += r.totalPaise;
    t.receivedPaise += r.paidPaise;
    t.tdsPaise += r.tdsPaise;
    t.outstandingPaise += r.balancePaise;
  }
  return t;
}

export interface YearSummary extends Totals {
  year: number;
  overduePaise: number;
  overdueCount: number;
}

/** The tiles: the chosen financial year, or the current one with "All years"; other filters do not apply. */
export function yearSummary(rows: readonly InvoiceListRow[], fy: number | 'all', now: Date = new Date()): YearSummary {
  const year = fy === 'all' ? currentFinancialYear(now) : fy;
  const inYear = rows.filter((r) => financialYearOf(r.invoiceDate) === year);
  let overduePaise = 0;
  let overdueCount = 0;
  for (const r of inYear) {
    if (r.status === 'issued' && r.paymentStatus === 'overdue') {
      overduePaise += r.balancePaise;
      overdueCount += 1;
    }
  }
  return { ...listTotals(inYear), year, overduePaise, overdueCount };
}

/** Financial years to choose from: the current one and every year of some row, newest first. */
export function financialYearOptions(rows: readonly InvoiceListRow[], now: Date = new Date()): number[] {
  const years = new Set<number>([currentFinancialYear(now)]);
  for (const r of rows) {
    const y = financialYearOf(r.invoiceDate);
    if (y !== null) years.add(y);
  }
  return [...years].sort((a, b) => b - a);
}

const monthName = new Intl.DateTimeFormat('en-GB', { month: 'long', timeZone: 'UTC' });

/** April to March, as the financial year runs. */
export const MONTH_OPTIONS: ReadonlyArray<{ value: number; label: string }> = [4, 5, 6, 7, 8, 9, 10, 11, 12, 1, 2, 3].map(
  (m) => ({ value: m, label: monthName.format(new Date(Date.UTC(2000, m - 1, 1))) }),
);

export function clientOptions(rows: readonly InvoiceListRow[]): string[] {
  const names = new Set<string>();
  for (const r of rows) {
    const name = clientOption(r);
    if (name) names.add(name);
  }
  return [...names].sort(naturalCompare);
}

/** The selection after a reload: only ids that are still listed. */
export function keepListed(selection: ReadonlySet<number>, rows: readonly InvoiceListRow[]): Set<number> {
  const listed = new Set(rows.map((r) => r.id));
  return new Set([...selection].filter((id) => listed.has(id)));
}

/** The extra "Partly paid" tag beside "Overdue": issued, overdue and something received. */
export const showsPartPaidTag = (r: Pick<InvoiceListRow, 'status' | 'paymentStatus' | 'paidPaise' | 'tdsPaise'>): boolean =>
  r.status === 'issued' && r.paymentStatus === 'overdue' && r.paidPaise + r.tdsPaise > 0;
