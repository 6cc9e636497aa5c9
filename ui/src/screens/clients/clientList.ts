// The Clients table's rows: the cells each client shows, the search over them and the sort by a
// column. Both run over every client; the table then draws one page of the result.
import type { Client } from '../../app/records';
import { naturalCompare } from '../shared/list/naturalCompare';
import { entriesHolding, searchForm, searchTexts } from '../shared/list/searchForm';
import { categoryLabel, placeText } from './clientForm';

export interface ClientRow {
  client: Client;
  name: string;
  /** The GSTIN, or "—" when empty. */
  gstin: string;
  category: string;
  place: string;
  invoices: number;
}

export type ClientColumn = 'name' | 'gstin' | 'category' | 'place' | 'invoices';

export const CLIENT_COLUMNS: ReadonlyArray<{ key: ClientColumn; header: string }> = [
  { key: 'name', header: 'Name' },
  { key: 'gstin', header: 'GSTIN' },
  { key: 'category', header: 'GST category' },
  { key: 'place', header: 'City / State' },
  { key: 'invoices', header: 'Invoices' },
];

/** No sort keeps the order the list came in. */
export type ClientSort = { key: ClientColumn; dir: 'ASC' | 'DESC' } | null;

export const clientRow = (c: Client): ClientRow => ({
  client: c,
  name: c.name,
  gstin: c.gstin || '—',
  category: categoryLabel(c.gstCategory),
  place: placeText(c),
  invoices: c.invoiceCount ?? 0,
});

const searchText = searchTexts((r: ClientRow) => CLIENT_COLUMNS.map((c) => String(r[c.key])));

/** The rows with a cell holding the trimmed search text, letter case and accents' form aside. */
export const searchClientRows = (rows: readonly ClientRow[], search: string): readonly ClientRow[] =>
  searchForm(search) === '' ? rows : entriesHolding(rows, search, searchText);

/** A sorted copy (names and texts in natural order, the invoice count as a number); ties keep the list's order. */
export function sortClientRows(rows: readonly ClientRow[], sort: ClientSort): readonly ClientRow[] {
  if (!sort) return rows;
  const { key } = sort;
  const sign = sort.dir === 'ASC' ? 1 : -1;
  const compare =
    key === 'invoices'
      ? (a: ClientRow, b: ClientRow) => a.invoices - b.invoices
      : (a: ClientRow, b: ClientRow) => naturalCompare(a[key], b[key]);
  return [...rows].sort((a, b) => Math.sign(compare(a, b)) * sign);
}

/** A click on a column's header: another column sorts ascending; the same one goes on to descending, then unsorted. */
export function nextClientSort(current: ClientSort, key: ClientColumn): ClientSort {
  if (!current || current.key !== key) return { key, dir: 'ASC' };
  return current.dir === 'ASC' ? { key, dir: 'DESC' } : null;
}
