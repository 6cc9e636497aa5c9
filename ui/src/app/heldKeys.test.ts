// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import './heldKeys';

afterEach(() => {
  document.body.innerHTML = '';
});

describe('a key held down presses once', () => {
  // [what, the focused element, key, a repeat, taken from the page]
  it.each([
    ['Enter held on a button', '<button></button>', 'Enter', true, true],
    ['Space held on a button', '<button></button>', ' ', true, true],
    ['Enter held in a text field', '<input type="text">', 'Enter', true, true],
    ['Space held on a checkbox', '<input type="checkbox">', ' ', true, true],
    ['Enter on a button', '<button></button>', 'Enter', false, false],
    ['Space held in a text field: it types', '<input type="text">', ' ', true, false],
    ['Enter held in a text area: it types', '<textarea></textarea>', 'Enter', true, false],
    ['a letter held in a text field', '<input type="text">', 'a', true, false],
    ['an arrow held in a field', '<input type="text">', 'ArrowDown', true, false],
  ] as const)('%s', (_what, html, key, repeat, taken) => {
    document.body.innerHTML = html;
    const el = document.body.firstElementChild as HTMLElement;
    let seen = false;
    el.addEventListener('keydown', () => (seen = true));
    const e = new KeyboardEvent('keydown', { key, repeat, bubbles: true, cancelable: true });
    el.dispatchEvent(e);
    expect([e.defaultPrevented, seen]).toEqual([taken, !taken]);
  });
});
