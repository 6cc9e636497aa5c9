import { describe, expect, it } from 'vitest';
import { FIRST_ROW_KEYS, nextRowKeys, type RowKeys } from './rowKeys';

// Read 3 drew invoices 9, 8 and 7 in rows 20, 21 and 22; keys up to 22 were given.
const drawn: RowKeys = { read: 3, ids: [9, 8, 7], keys: [20, 21, 22], next: 23 };

describe('the invoice rows keys', () => {
  it.each<[string, number, number[], number[]]>([
    ['a search or a page of the same read fills the rows in place', 3, [5, 4], [20, 21]],
    ['a longer page of the same read adds rows after them', 3, [5, 4, 3, 2], [20, 21, 22, 23]],
    ['a read that shows the same invoices keeps their rows', 4, [9, 8, 7], [20, 21, 22]],
    ['a read that puts a new invoice first keeps each shown invoice in its row', 4, [10, 9, 8], [23, 20, 21]],
    ['a read that reorders them moves their rows with them', 4, [8, 9, 7], [21, 20, 22]],
    ['a read that drops one keeps the others in theirs', 4, [9, 7], [20, 22]],
    ['a read of another page gives its invoices new rows', 4, [6, 5], [23, 24]],
  ])('%s', (_case, read, ids, keys) => {
    expect(nextRowKeys(drawn, read, ids)).toMatchObject({ read, ids, keys });
  });

  it('never gives a key twice, and keeps its state while nothing changes', () => {
    expect(nextRowKeys(drawn, 3, [9, 8, 7])).toBe(drawn);
    let state = nextRowKeys(FIRST_ROW_KEYS, 1, [3, 2, 1]);
    state = nextRowKeys(state, 2, [4, 3, 2]);
    state = nextRowKeys(state, 2, [9]);
    state = nextRowKeys(state, 3, [5, 4, 3, 2, 1]);
    expect(new Set(state.keys).size).toBe(5);
  });
});
