import { describe, expect, it } from 'vitest';
import { entryReader, newestCopy, withStoredEntry } from './storedEntries';

type Row = { id: number | null; name: string };
const rows: Row[] = [
  { id: 1, name: 'Asha' },
  { id: 2, name: 'Deepa' },
];

describe("a list's copies of stored entries", () => {
  it.each<[string, Row | null, Row | null]>([
    ["a listed entry takes the list's copy", { id: 2, name: 'Deepa Old' }, rows[1]],
    ['an entry no longer listed keeps its copy', { id: 3, name: 'Gone' }, { id: 3, name: 'Gone' }],
    ['a new entry stays as it is', { id: null, name: 'New' }, { id: null, name: 'New' }],
    ['no entry stays none', null, null],
  ])('%s', (_case, entry, expected) => {
    expect(newestCopy(rows, entry)).toEqual(expected);
  });

  it.each<[string, Row, Row[]]>([
    ['a saved entry replaces its row', { id: 2, name: 'Deepa New' }, [rows[0], { id: 2, name: 'Deepa New' }]],
    ['an entry not listed (just added) waits for the read', { id: 3, name: 'Kaveri' }, rows],
  ])('%s', (_case, stored, expected) => {
    expect(withStoredEntry(rows, stored)).toEqual(expected);
  });

  it('reads one entry through its list: undefined once it is no longer stored', async () => {
    const read = entryReader(async () => rows);
    expect(await read(2)).toEqual(rows[1]);
    expect(await read(3)).toBeUndefined();
  });
});
