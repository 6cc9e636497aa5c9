// Pages of a long list: the page sizes the lists offer and the rows of one page.

export const PAGE_SIZES = [25, 50, 100] as const;

export const pageCount = (rowCount: number, size: number): number => Math.max(1, Math.ceil(rowCount / size));

/** The page actually shown (clamped to the last page) and its rows. */
export function pageOf<T>(rows: readonly T[], page: number, size: number): { page: number; rows: T[] } {
  const shown = Math.min(Math.max(1, page), pageCount(rows.length, size));
  return { page: shown, rows: rows.slice((shown - 1) * size, shown * size) };
}
