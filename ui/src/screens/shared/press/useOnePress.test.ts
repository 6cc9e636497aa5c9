// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { useOnePress } from './useOnePress';

afterEach(() => {
  vi.restoreAllMocks();
});

/** A press as its event shows it: made at `made` (its timeStamp), its click count. */
interface Made {
  made: number;
  detail?: number;
  /** A keydown of a key held down. */
  repeat?: boolean;
}

// The page's clock, set for each press as the page gets to it.
let clock = 0;

/**
 * Presses a storing button twice, the first made at 1000 and handled at `handledFirst`, the
 * second made at `second.made` and handled `handledApart` ms after the first; each action stores
 * what it is given once its promise answers, before the next press is handled. Answers how many
 * actions ran.
 */
async function pressTwice(first: Made & { handled: number; stored?: boolean }, second: Made & { handled: number; payload?: string }): Promise<number> {
  vi.spyOn(performance, 'now').mockImplementation(() => clock);
  const { result } = renderHook(() => useOnePress());
  let ran = 0;
  const press = async (p: Made & { handled: number }, payload: string, stored: boolean) => {
    clock = p.handled;
    await act(async () => {
      result.current.run(async () => {
        ran += 1;
        return stored;
      }, { event: { detail: p.detail ?? 0, timeStamp: p.made, repeat: p.repeat }, payload });
    });
  };
  await press(first, 'form', first.stored ?? true);
  await press(second, second.payload ?? 'form', true);
  return ran;
}

describe('a press counts from when it was made', () => {
  const EPOCH = Date.now();
  // [what, first press (made, handled), second press (made, handled, payload), actions run]
  it.each([
    ['Enter twice 50 ms apart, got 757 ms apart by a busy page', { made: 1000, handled: 1700 }, { made: 1050, handled: 2457 }, 1],
    ['Enter twice 50 ms apart, got at once', { made: 1000, handled: 1000 }, { made: 1050, handled: 1050 }, 1],
    ['Enter again 450 ms later, got at once after the first', { made: 1000, handled: 1400 }, { made: 1450, handled: 1460 }, 2],
    ['Enter held: its repeat 660 ms later, past the double-press time', { made: 1000, handled: 1000 }, { made: 1660, handled: 1660, repeat: true }, 1],
    ['a later click of a double click, got late', { made: 1000, handled: 1700 }, { made: 1040, detail: 2, handled: 2500 }, 1],
    ['a press 50 ms later storing something new', { made: 1000, handled: 1700 }, { made: 1050, handled: 2457, payload: 'changed' }, 2],
    ['a press 50 ms after one that failed (a retry)', { made: 1000, handled: 1700, stored: false }, { made: 1050, handled: 2457 }, 2],
    // An event fired by code carries no time of its own, or one on another clock: its handling time counts.
    ['presses without their own time, handled 50 ms apart', { made: 0, handled: 1000 }, { made: 0, handled: 1050 }, 1],
    ['presses without their own time, handled 757 ms apart', { made: 0, handled: 1000 }, { made: 0, handled: 1757 }, 2],
    ['presses timed since 1970, handled 50 ms apart', { made: EPOCH, handled: 1000 }, { made: EPOCH + 700, handled: 1050 }, 1],
    ['presses timed since 1970, handled 757 ms apart', { made: EPOCH, handled: 1000 }, { made: EPOCH + 10, handled: 1757 }, 2],
  ] as const)('%s', async (_what, first, second, ran) => {
    expect(await pressTwice(first, second)).toBe(ran);
  });
});
