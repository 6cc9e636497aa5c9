import { describe, expect, it } from 'vitest';
import { withNewerFields } from './newerFields';

type Fields = { name: string; city: string; po: string };
const opened: Fields = { name: 'Deepa', city: 'Pune', po: '' };

describe('newer stored values in a dialog that is open', () => {
  it.each<[string, Fields, Array<keyof Fields>, Fields, Fields]>([
    ['nothing typed: every field shows the newer value', opened, [], { name: 'Deepa', city: 'Nashik', po: 'PO-1' }, { name: 'Deepa', city: 'Nashik', po: 'PO-1' }],
    ['a typed field keeps what was typed, the others take the newer values', { ...opened, po: 'PO-9' }, ['po'], { name: 'Deepa Stores', city: 'Nashik', po: 'PO-1' }, { name: 'Deepa Stores', city: 'Nashik', po: 'PO-9' }],
    ['a field typed back to the value it opened with keeps it over a newer one', opened, ['city'], { ...opened, city: 'Nashik' }, opened],
    ['a field typed empty stays empty', { ...opened, name: '' }, ['name'], { ...opened, name: 'Deepa Stores' }, { ...opened, name: '' }],
    ['the same values again change nothing', { ...opened, po: 'PO-9' }, ['po'], opened, { ...opened, po: 'PO-9' }],
  ])('%s', (_case, shown, typed, newer, expected) => {
    expect(withNewerFields(shown, newer, new Set(typed))).toEqual(expected);
  });
});
