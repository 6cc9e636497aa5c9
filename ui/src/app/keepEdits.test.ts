import { describe, expect, it } from 'vitest';
import { keepEdits } from './keepEdits';

describe('an answer laid over a form edited meanwhile', () => {
  const sent = { code: 'ITEM', mode: 'mirror', map: { hour: 'Hour', day: 'Day' }, id: null as number | null };
  it.each<[string, typeof sent, typeof sent, typeof sent]>([
    ['untouched form takes the answer', sent, { ...sent, mode: 'series', id: 4 }, { ...sent, mode: 'series', id: 4 }],
    ['a typed field keeps its text', { ...sent, code: 'ITEM-2' }, { ...sent, code: 'item', id: 4 }, { ...sent, code: 'ITEM-2', id: 4 }],
    ['the answer still sets what the user left alone', { ...sent, code: 'X' }, { ...sent, mode: 'series' }, { ...sent, code: 'X', mode: 'series' }],
    [
      'one typed map entry keeps its text, the others take the answer',
      { ...sent, map: { hour: 'Hrs', day: 'Day' } },
      { ...sent, map: { hour: 'Hour', day: 'Days' } },
      { ...sent, map: { hour: 'Hrs', day: 'Days' } },
    ],
    ['a field typed back to what was sent takes the answer', sent, { ...sent, code: 'NEW' }, { ...sent, code: 'NEW' }],
  ])('%s', (_name, current, answer, shown) => {
    expect(keepEdits(sent, current, answer)).toEqual(shown);
  });
});
