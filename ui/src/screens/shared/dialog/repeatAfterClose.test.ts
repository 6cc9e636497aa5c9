// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { refuseRepeatedPress } from './repeatAfterClose';

let end = () => {};
afterEach(() => {
  end();
  document.body.innerHTML = '';
});

/** Dispatches `key` (keydown, then keyup) at a button, in an open dialog or not; answers whether either was refused. */
function press(key: string, { ctrlKey = false, inDialog = false } = {}): boolean {
  document.body.innerHTML = inDialog ? '<div class="cds--modal is-visible"><button>Restart now</button></div>' : '<button>Add preset</button>';
  const button = document.querySelector('button')!;
  const down = new KeyboardEvent('keydown', { key, ctrlKey, bubbles: true, cancelable: true });
  const up = new KeyboardEvent('keyup', { key, ctrlKey, bubbles: true, cancelable: true });
  button.dispatchEvent(down);
  button.dispatchEvent(up);
  return down.defaultPrevented || up.defaultPrevented;
}

describe('refuseRepeatedPress', () => {
  // [what, key, options, ms since the dialog's press, refused]
  it.each([
    ['Enter on the opener at once', 'Enter', {}, 0, true],
    ['Space on the opener at once', ' ', {}, 0, true],
    ['Enter 350 ms after the press', 'Enter', {}, 350, true],
    ['Enter past the double-press time: a new press', 'Enter', {}, 450, false],
    ['Ctrl+Enter (a shortcut, not a press)', 'Enter', { ctrlKey: true }, 0, false],
    ['Tab', 'Tab', {}, 0, false],
    ['Enter in a dialog opened meanwhile', 'Enter', { inDialog: true }, 0, false],
  ] as const)('%s', (_what, key, options, since, refused) => {
    end = refuseRepeatedPress(performance.now() - since);
    expect(press(key, options)).toBe(refused);
  });

  it('no press at all refuses nothing', () => {
    end = refuseRepeatedPress(-Infinity);
    expect(press('Enter')).toBe(false);
  });
});
