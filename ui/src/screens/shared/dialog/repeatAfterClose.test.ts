// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { refuseRepeatedPress } from './repeatAfterClose';

let end = () => {};
afterEach(() => {
  end();
  document.body.innerHTML = '';
});

const button = (name: string) => document.querySelector<HTMLButtonElement>(`[data-name="${name}"]`)!;

/** Dispatches `key` (keydown, then keyup) at `to`; answers whether either was refused. */
function press(to: HTMLElement, key: string, ctrlKey = false): boolean {
  const down = new KeyboardEvent('keydown', { key, ctrlKey, bubbles: true, cancelable: true });
  const up = new KeyboardEvent('keyup', { key, ctrlKey, bubbles: true, cancelable: true });
  to.dispatchEvent(down);
  to.dispatchEvent(up);
  return down.defaultPrevented || up.defaultPrevented;
}

describe('refuseRepeatedPress', () => {
  // [what, key, Ctrl, ms since the dialog's press, where the focus goes after its return ('' stays), pressed, refused]
  it.each([
    ['Enter on the opener at once', 'Enter', false, 0, '', 'opener', true],
    ['Space on the opener at once', ' ', false, 0, '', 'opener', true],
    ['Enter on the opener 350 ms after the press', 'Enter', false, 350, '', 'opener', true],
    ['Enter past the double-press time: a new press', 'Enter', false, 450, '', 'opener', false],
    ['Ctrl+Enter (a shortcut, not a press)', 'Enter', true, 0, '', 'opener', false],
    ['Tab', 'Tab', false, 0, '', 'opener', false],
    ['Enter on another control the focus was moved to', 'Enter', false, 0, 'other', 'other', false],
    ['Enter on the opener after the focus went elsewhere and back', 'Enter', false, 0, 'other', 'opener', false],
    ['Enter in a dialog opened meanwhile', 'Enter', false, 0, 'next', 'next', false],
  ] as const)('%s', (_what, key, ctrl, since, moved, pressed, refused) => {
    document.body.innerHTML =
      '<button data-name="opener"></button><button data-name="other"></button><div class="cds--modal is-visible"><button data-name="next"></button></div>';
    end = refuseRepeatedPress(performance.now() - since);
    button('opener').focus();
    if (moved) button(moved).focus();
    if (pressed !== moved) button(pressed).focus();
    expect(press(button(pressed), key, ctrl)).toBe(refused);
  });

  it('without a press of the dialog nothing is refused', () => {
    document.body.innerHTML = '<button data-name="opener"></button>';
    end = refuseRepeatedPress(-Infinity);
    button('opener').focus();
    expect(press(button('opener'), 'Enter')).toBe(false);
  });
});
