// The invoice list keys its rows by their place on the page: a new search or page fills the same
// rows with other invoices instead of building new ones, which is most of a keystroke's work. A
// read of the list must not do that: a row met before the read (a press held on it, a click
// aimed at it) would turn into the invoice that took its place. So when a read changes which
// invoices the page shows, the rows are built anew under new keys; a read that changes nothing
// on the page (most visits) keeps them.

export interface RowKeys {
  /** The read the page was drawn from (its count). */
  read: number;
  /** The page's invoices, in order. */
  ids: string;
  /** Part of every row's key: a new one builds the rows anew. */
  generation: number;
}

export const FIRST_ROW_KEYS: RowKeys = { read: 0, ids: '', generation: 0 };

/** The keys of a page showing `ids` drawn from read `read`, after a page drawn with `prev`. */
export function nextRowKeys(prev: RowKeys, read: number, ids: readonly number[]): RowKeys {
  const shown = ids.join(',');
  if (read === prev.read) return shown === prev.ids ? prev : { ...prev, ids: shown };
  return { read, ids: shown, generation: shown === prev.ids ? prev.generation : prev.generation + 1 };
}
