// When a press acts: never while an earlier press's action runs; on a screen's button never as the
// second half of a double click, also when the action was quicker than the double click.
import { describe, expect, it } from 'vitest';
import { DOUBLE_PRESS_MS, pressActs } from '../../../src/screens/shared/press/useOnePress';

describe('pressActs', () => {
  it.each([
    ['the first press', false, null, 0, DOUBLE_PRESS_MS, true],
    ['a press while the action runs', true, null, 5000, DOUBLE_PRESS_MS, false],
    ['the second click of a double click, 15 ms on', false, 1000, 1015, DOUBLE_PRESS_MS, false],
    ['the second click of a double click, 150 ms on', false, 1000, 1150, DOUBLE_PRESS_MS, false],
    ['a press a double click’s time on', false, 1000, 1000 + DOUBLE_PRESS_MS, DOUBLE_PRESS_MS, true],
    ['a press long after, while the action still runs', true, 1000, 9000, DOUBLE_PRESS_MS, false],
    ['a quick press where no double-click time applies (a dialog)', false, 1000, 1015, 0, true],
  ] as const)('%s', (_name, held, last, now, windowMs, acts) => {
    expect(pressActs(held, last, now, windowMs)).toBe(acts);
  });
});
