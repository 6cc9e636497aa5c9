import { describe, expect, it } from 'vitest';
import { FIRST_ROW_KEYS, nextRowKeys, type RowKeys } from './rowKeys';

const drawn: RowKeys = { read: 3, ids: '9,8,7', generation: 2 };

describe('the invoice rows keys', () => {
  it.each<[string, number, number[], number]>([
    ['a search or a page of the same read keeps the rows', 3, [5, 4], 2],
    ['a read that shows the same invoices in place keeps them', 4, [9, 8, 7], 2],
    ['a read that puts a new invoice first builds them anew', 4, [10, 9, 8], 3],
    ['a read that reorders them builds them anew', 4, [8, 9, 7], 3],
    ['a read that drops one builds them anew', 4, [9, 7], 3],
  ])('%s', (_case, read, ids, generation) => {
    expect(nextRowKeys(drawn, read, ids)).toEqual({ read, ids: ids.join(','), generation });
  });

  it('keeps its state while nothing changes, and starts a generation with the first read', () => {
    expect(nextRowKeys(drawn, 3, [9, 8, 7])).toBe(drawn);
    expect(nextRowKeys(FIRST_ROW_KEYS, 1, [1]).generation).toBe(1);
  });
});
