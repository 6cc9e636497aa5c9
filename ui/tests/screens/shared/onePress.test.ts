// When a press acts: never while an earlier press's action runs; on a screen's button never as a
// later click of a double click nor as a repeat of the same payload within a double click's time,
// also when the action was quicker than the double click; a press that stores something new acts,
// and so does the same press again after one that stored nothing (it failed, or was refused).
import { describe, expect, it } from 'vitest';
import { DOUBLE_PRESS_MS } from '../../../src/app/pressTime';
import { pressActs, type Press } from '../../../src/screens/shared/press/useOnePress';

const press = (at: number, clicks: number, payload = 'FIRST'): Press => ({ at, clicks, payload, stored: true });
/** A press whose action stored nothing: its command failed, or it was refused before it. */
const failed = (at: number, clicks: number, payload = 'FIRST'): Press => ({ at, clicks, payload, stored: false });
/** A press of an action that asks a question first (no payload). */
const asking = (at: number, clicks: number): Press => ({ at, clicks });

describe('pressActs', () => {
  // [case, held, last press, this press, acts]
  const CASES: Array<[string, boolean, Press | null, Press, boolean]> = [
    ['the first press', false, null, press(0, 1), true],
    ['a press while the last one runs', true, press(0, 1), press(1000, 1), false],
    ['a key while the last one runs', true, press(0, 0), press(5, 0), false],
    ['the second click of a double click, the first action ended', false, press(0, 1), press(150, 2), false],
    ['the third click of a triple click', false, press(0, 1), press(300, 3), false],
    ['a later click of a double click that stores something else', false, press(0, 1), press(150, 2, 'SECOND'), false],
    ['Enter again, the same payload, 20 ms later', false, press(0, 0), press(20, 0), false],
    ['a single click, the same payload, 150 ms later', false, press(0, 1), press(150, 1), false],
    ['a changed field saved again 305 ms later', false, press(0, 1), press(305, 1, 'SECOND'), true],
    ['a changed field saved by Enter 50 ms later', false, press(0, 0), press(50, 0, 'SECOND'), true],
    ['the same payload after the double-click time', false, press(0, 1), press(DOUBLE_PRESS_MS, 1), true],
    ['the same payload 24 ms after a press that failed', false, failed(0, 1), press(24, 1), true],
    ['Enter again 20 ms after a press that failed', false, failed(0, 0), press(20, 0), true],
    ['the second click of a double click whose first action failed', false, failed(0, 1), press(150, 2), false],
    ['a press while a press that will fail still runs', true, { at: 0, clicks: 1, payload: 'FIRST' }, press(24, 1), false],
    ['an action that asks first, pressed again once the question was answered', false, asking(0, 1), asking(120, 1), true],
    ['an action that asks first, the second click of a double click', false, asking(0, 1), asking(120, 2), false],
  ];
  it.each(CASES)('%s', (_what, held, last, now, acts) => {
    expect(pressActs(held, last, now, DOUBLE_PRESS_MS)).toBe(acts);
  });

  it('a dialog (no double-click time) takes every press not locked out, whatever its count', () => {
    expect(pressActs(false, press(0, 1), press(10, 2), 0)).toBe(true);
    expect(pressActs(false, press(0, 0), press(10, 0), 0)).toBe(true);
    expect(pressActs(true, press(0, 1), press(10, 1), 0)).toBe(false);
  });
});
