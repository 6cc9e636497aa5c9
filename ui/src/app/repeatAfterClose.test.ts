// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { refuseRepeatedPress } from './repeatAfterClose';

let end = () => {};
// The rows place presses up to 1.4 s before now; a worker's clock starts near 0, where such a time
// would be negative and read as no time at all. The page's clock is set 10 s on.
beforeEach(() => {
  const now = performance.now.bind(performance);
  vi.spyOn(performance, 'now').mockImplementation(() => now() + 10_000);
});
afterEach(() => {
  end();
  vi.restoreAllMocks();
  document.body.innerHTML = '';
});

const button = (name: string) => document.querySelector<HTMLButtonElement>(`[data-name="${name}"]`)!;

/**
 * Dispatches `key` (keydown, then keyup) at `to`, made at `made` (its timeStamp; none: the
 * event's own, which here is not on the page's clock); answers whether either was refused.
 */
function press(to: HTMLElement, key: string, ctrlKey = false, made?: number): boolean {
  const down = new KeyboardEvent('keydown', { key, ctrlKey, bubbles: true, cancelable: true });
  const up = new KeyboardEvent('keyup', { key, ctrlKey, bubbles: true, cancelable: true });
  if (made !== undefined) for (const e of [down, up]) Object.defineProperty(e, 'timeStamp', { value: made });
  to.dispatchEvent(down);
  to.dispatchEvent(up);
  return down.defaultPrevented || up.defaultPrevented;
}

describe('refuseRepeatedPress', () => {
  // [what, key, Ctrl, ms since the dialog's press as it closes and the key is got, ms after the
  //  dialog's press the key was made (null: its time is not on the page's clock, the time it is got
  //  counts), where the focus goes after its return ('' stays), pressed, refused]
  it.each([
    ['Enter on the opener at once', 'Enter', false, 0, null, '', 'opener', true],
    ['Space on the opener at once', ' ', false, 0, null, '', 'opener', true],
    ['Enter on the opener 350 ms after the press', 'Enter', false, 350, null, '', 'opener', true],
    ['Enter past the double-press time: a new press', 'Enter', false, 450, null, '', 'opener', false],
    ['Enter made 50 ms after the press, got once the dialog closed 900 ms after it', 'Enter', false, 900, 50, '', 'opener', true],
    ['Space made 50 ms after the press, got 1400 ms after it', ' ', false, 1400, 50, '', 'opener', true],
    ['Enter made 450 ms after the press, got 900 ms after it: a new press', 'Enter', false, 900, 450, '', 'opener', false],
    ['Enter timed 0 (fired by code), got 900 ms after the press', 'Enter', false, 900, 0, '', 'opener', false],
    ['Ctrl+Enter (a shortcut, not a press)', 'Enter', true, 0, null, '', 'opener', false],
    ['Tab', 'Tab', false, 0, null, '', 'opener', false],
    ['Enter on another control the focus was moved to', 'Enter', false, 0, null, 'other', 'other', false],
    ['Enter on the opener after the focus went elsewhere and back', 'Enter', false, 0, null, 'other', 'opener', false],
    ['Enter in a dialog opened meanwhile', 'Enter', false, 0, null, 'next', 'next', false],
  ] as const)('%s', (_what, key, ctrl, since, made, moved, pressed, refused) => {
    document.body.innerHTML =
      '<button data-name="opener"></button><button data-name="other"></button><div class="cds--modal is-visible"><button data-name="next"></button></div>';
    const pressedAt = performance.now() - since;
    end = refuseRepeatedPress(pressedAt);
    button('opener').focus();
    if (moved) button(moved).focus();
    if (pressed !== moved) button(pressed).focus();
    const at = made === null ? undefined : made === 0 ? 0 : pressedAt + made;
    expect(press(button(pressed), key, ctrl, at)).toBe(refused);
  });

  it('a key held on the opener: its repeats are refused past the double-press time, and end nothing', () => {
    document.body.innerHTML = '<button data-name="opener"></button>';
    const pressedAt = performance.now() - 800;
    end = refuseRepeatedPress(pressedAt);
    button('opener').focus();
    const refused = [660, 700].map((made) => {
      const repeat = new KeyboardEvent('keydown', { key: 'Enter', repeat: true, bubbles: true, cancelable: true });
      Object.defineProperty(repeat, 'timeStamp', { value: pressedAt + made });
      button('opener').dispatchEvent(repeat);
      return repeat.defaultPrevented;
    });
    expect(refused).toEqual([true, true]);
  });

  it('without a press of the dialog nothing is refused', () => {
    document.body.innerHTML = '<button data-name="opener"></button>';
    end = refuseRepeatedPress(-Infinity);
    button('opener').focus();
    expect(press(button('opener'), 'Enter')).toBe(false);
  });
});
