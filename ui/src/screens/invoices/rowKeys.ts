// The keys of the invoice list's rows. Two needs pull apart:
//  - A keystroke in the search (or another page) fills the rows in place with other invoices
//    instead of building new ones, which is most of a keystroke's work: there a row's key is its
//    place on the page.
//  - A read of the list may move the invoices shown (a new invoice heads the list and moves every
//    row down one). A row met before the read (the focus on its link, a press held on it) must
//    stay with its invoice, never turn into the one that took its place: there an invoice keeps
//    the key of the row it was shown in, and one not shown before gets a new row.
// A press held from one row onto another then clicks neither (the click goes to the rows' common
// ancestor), and the focus moves with the invoice it was on.

export interface RowKeys {
  /** The read the page was drawn from (its count). */
  read: number;
  /** The page's invoices, in order, and the key of each one's row. */
  ids: readonly number[];
  keys: readonly number[];
  /** The next key never given. */
  next: number;
}

export const FIRST_ROW_KEYS: RowKeys = { read: 0, ids: [], keys: [], next: 0 };

const sameIds = (a: readonly number[], b: readonly number[]) => a.length === b.length && a.every((id, i) => id === b[i]);

/** The keys of a page showing `ids` drawn from read `read`, after a page drawn with `prev`. */
export function nextRowKeys(prev: RowKeys, read: number, ids: readonly number[]): RowKeys {
  if (sameIds(ids, prev.ids)) return read === prev.read ? prev : { ...prev, read };
  let next = prev.next;
  let keys: number[];
  if (read === prev.read) {
    keys = ids.map((_, i) => (i < prev.keys.length ? prev.keys[i] : next++));
  } else {
    const kept = new Map(prev.ids.map((id, i) => [id, prev.keys[i]]));
    keys = ids.map((id) => kept.get(id) ?? next++);
  }
  return { read, ids, keys, next };
}
