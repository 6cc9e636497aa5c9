// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import './heldKeys';

afterEach(() => {
  document.body.innerHTML = '';
});

describe('a key held down presses once', () => {
  // [what, the page (the focused element marked `id="at"`; none: the page itself), key, a repeat, taken from the page]
  it.each([
    ['Enter held on a button', '<button id="at"></button>', 'Enter', true, true],
    ['Space held on a button', '<button id="at"></button>', ' ', true, true],
    ['Enter held in a text field', '<input id="at" type="text">', 'Enter', true, true],
    ['Space held on a checkbox', '<input id="at" type="checkbox">', ' ', true, true],
    ['Space held on a link', '<a id="at" href="#x">x</a>', ' ', true, true],
    ['Enter held on a toolkit tab drawn as a div', '<div id="at" role="tab" tabindex="0"></div>', 'Enter', true, true],
    ['Space held on a list option', '<ul role="listbox"><li id="at" role="option" tabindex="-1"></li></ul>', ' ', true, true],
    ['Enter held in a cell of a row', '<table><tr><td id="at" tabindex="0"></td></tr></table>', 'Enter', true, true],
    ['Enter on a button', '<button id="at"></button>', 'Enter', false, false],
    ['Space held in a text field: it types', '<input id="at" type="text">', ' ', true, false],
    ['Enter held in a text area: it types', '<textarea id="at"></textarea>', 'Enter', true, false],
    ['a letter held in a text field', '<input id="at" type="text">', 'a', true, false],
    ['an arrow held in a field', '<input id="at" type="text">', 'ArrowDown', true, false],
    ['Space held on the page: it scrolls', '<h1>Invoices</h1>', ' ', true, false],
    ['Space held on a heading that took the focus: it scrolls', '<main><h1 id="at" tabindex="-1">Invoices</h1></main>', ' ', true, false],
    ['Enter held on the page', '<p>Invoices</p>', 'Enter', true, false],
  ] as const)('%s', (_what, html, key, repeat, taken) => {
    document.body.innerHTML = html;
    const el = document.getElementById('at') ?? document.body;
    let seen = false;
    el.addEventListener('keydown', () => (seen = true));
    const e = new KeyboardEvent('keydown', { key, repeat, bubbles: true, cancelable: true });
    el.dispatchEvent(e);
    expect([e.defaultPrevented, seen]).toEqual([taken, !taken]);
  });
});
