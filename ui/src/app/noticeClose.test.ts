// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest';
import { belongsToClose, guardClosedNotice } from './noticeClose';

const BOX = { left: 900, top: 56, right: 1344, bottom: 136 };

describe('the presses that belong to the click that closed a notice', () => {
  // [what, where (x, y), ms after the closing click it was made, the pointer's click count, belongs]
  it.each([
    ['the second click of a double click at once', [1320, 80], 60, 2, true],
    ['its pointer press, which carries no count', [1320, 80], 60, 0, true],
    ['a second click the desktop still counts, made after the double-press time', [1320, 80], 600, 2, true],
    ['a click of its own within the time (the notice that moved up into the place)', [1320, 80], 300, 1, true],
    ['a click of its own after the time', [1320, 80], 400, 1, false],
    ['a pointer press after the time', [1320, 80], 450, 0, false],
    ['a click elsewhere at once', [400, 80], 60, 1, false],
    ['a counted click just beside the notice', [1320, 137], 60, 2, false],
  ] as const)('%s', (_what, [x, y], after, clicks, belongs) => {
    expect(belongsToClose(BOX, 1000, { x, y, at: 1000 + after, clicks })).toBe(belongs);
  });
});

describe('guardClosedNotice', () => {
  afterEach(() => {
    document.body.innerHTML = '';
  });

  it('keeps the rest of the double click from what lay under the notice, until a press of its own', () => {
    document.body.innerHTML = '<div class="cds--toast-notification"><button>x</button></div><button id="under">Choose the PDF format</button>';
    const notice = document.querySelector('.cds--toast-notification')!;
    notice.getBoundingClientRect = () => ({ ...BOX, x: BOX.left, y: BOX.top, width: 444, height: 80, toJSON: () => '' });
    const under = document.getElementById('under')!;
    const reached: string[] = [];
    for (const type of ['mousedown', 'mouseup', 'click', 'dblclick']) under.addEventListener(type, (e) => reached.push(`${type} ${(e as MouseEvent).detail}`));
    const now = performance.now();
    guardClosedNotice({ detail: 1, timeStamp: now, target: notice.querySelector('button') });
    notice.remove();
    const send = (type: string, detail: number) =>
      under.dispatchEvent(new MouseEvent(type, { bubbles: true, cancelable: true, clientX: 1320, clientY: 80, detail }));
    for (const type of ['mousedown', 'mouseup', 'click', 'dblclick']) expect(send(type, 2)).toBe(false);
    expect(reached).toEqual([]);
    // A press of its own at the same spot, once the time is over, ends the guard.
    const later = new MouseEvent('mousedown', { bubbles: true, cancelable: true, clientX: 1320, clientY: 80, detail: 1 });
    Object.defineProperty(later, 'timeStamp', { value: now + 900 });
    under.dispatchEvent(later);
    send('click', 1);
    expect(reached).toEqual(['mousedown 1', 'click 1']);
  });
});
