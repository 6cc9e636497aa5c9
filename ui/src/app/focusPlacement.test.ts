import { describe, expect, it } from 'vitest';
import { entryLanding, rowLanding } from './focusPlacement';

describe('rowLanding', () => {
  // [rows left after the removal, index of the removed row, the list has an end control, landing]
  const cases: Array<[number, number, boolean, ReturnType<typeof rowLanding>]> = [
    [3, 0, false, { kind: 'row', index: 0 }], // the first of four: the next row moved up to it
    [3, 1, false, { kind: 'row', index: 1 }],
    [3, 3, false, { kind: 'row', index: 2 }], // the last: the one before it
    [0, 0, false, { kind: 'list' }], // the only one: the list itself
    [2, 2, true, { kind: 'end' }], // the last line: "Add line"
    [2, 1, true, { kind: 'row', index: 1 }], // a line with one after it: that line
    [0, 0, true, { kind: 'end' }],
  ];
  it.each(cases)('%i rows left, row %i removed, end control %s', (count, index, hasEnd, landing) => {
    expect(rowLanding(count, index, hasEnd)).toEqual(landing);
  });
});

describe('entryLanding', () => {
  // [keys of the rows now drawn, the key of the lost row, removed by the person, landing]
  const cases: Array<[Array<string | null>, string | null, boolean, ReturnType<typeof entryLanding>]> = [
    [['n', 'a', 'b'], 'b', false, { kind: 'row', index: 2 }], // a read moved it down: it keeps the focus
    [['n', 'a', 'b'], 'c', false, { kind: 'list' }], // a read took it off the page: no other entry's control
    [['a', 'b'], 'c', true, null], // the person deleted it: the next row, by place
    [[null, null], null, false, null], // rows that name no entry: by place
  ];
  it.each(cases)('rows %j, lost %s, removed by the person %s', (keys, key, byPerson, landing) => {
    expect(entryLanding(keys, key, byPerson)).toEqual(landing);
  });
});
