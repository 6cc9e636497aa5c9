// A list's copies of stored entries, by id: the copy a dialog opened on follows each newer one a
// read draws, and the entry a save answered replaces its row's copy at once.

interface Entry {
  id: number | null;
}

/** The entry's copy among `rows`; an entry no longer listed (deleted meanwhile) keeps the copy it had. */
export function newestCopy<T extends Entry>(rows: readonly T[], entry: T | null): T | null {
  if (entry === null || entry.id === null) return entry;
  return rows.find((r) => r.id === entry.id) ?? entry;
}

/** The rows with `stored` in place of the copy of the same entry; a new entry waits for the next read. */
export function withStoredEntry<T extends Entry>(rows: readonly T[], stored: T): T[] {
  return rows.map((r) => (r.id !== null && r.id === stored.id ? stored : r));
}

/** A read of one stored entry, through a read of its whole list: undefined when it is no longer stored. */
export const entryReader =
  <T extends Entry>(readList: () => Promise<T[]>) =>
  async (id: number): Promise<T | undefined> =>
    (await readList()).find((r) => r.id === id);
