// A storing action acts once per press. The lock is taken in the press's own handler, not a render
// later (the second click of a double click, or a key, may come before that render), and it is let
// go only once the action has ended and what it changed is drawn: until then the control that
// started it shows busy, so it is never offered enabled with the same fields for a moment. On a
// button of a screen, which stays where it is after its action, a press that follows the last one
// within a double click's time is that double click's second half, also when the action was
// quicker than the double click. (A dialog's primary button needs no such time: the dialog refuses
// presses while it closes, and a step it moves on to offers a new action.)
import { useCallback, useLayoutEffect, useRef, useState } from 'react';

/** How soon after a press another one counts as the same double click (the desktop's usual double-click time). */
export const DOUBLE_PRESS_MS = 400;

/**
 * Whether a press at `now` acts: no earlier press holds the lock, and it does not follow the last
 * one within `doublePressMs` (the second half of a double click).
 */
export function pressActs(held: boolean, lastPressAt: number | null, now: number, doublePressMs: number): boolean {
  return !held && (lastPressAt === null || now - lastPressAt >= doublePressMs);
}

export interface OnePress {
  /** Whether an action runs, for drawing its control busy. */
  busy: boolean;
  /** Whether an action runs at this moment (for handlers, which may come before the next render). */
  running: () => boolean;
  /** Runs `action` if the press acts (see pressActs); its promise, if it answers one, is waited for. */
  run: (action: () => unknown) => void;
  /** Forgets the last press (its control is offered afresh); a running action's end then changes nothing. */
  reset: () => void;
}

/** `doublePressMs`: how soon after a press another one is taken for the same double click (0: never). */
export function useOnePress(doublePressMs: number = DOUBLE_PRESS_MS): OnePress {
  const held = useRef(0);
  const count = useRef(0);
  const lastPressAt = useRef<number | null>(null);
  const [busy, setBusy] = useState(false);
  // The press whose end has been drawn: its lock goes once that drawing is on screen.
  const [ended, setEnded] = useState(0);
  useLayoutEffect(() => {
    if (ended !== 0 && held.current === ended) held.current = 0;
  }, [ended]);

  const run = useCallback((action: () => unknown) => {
    const now = performance.now();
    if (!pressActs(held.current !== 0, lastPressAt.current, now, doublePressMs)) return;
    lastPressAt.current = now;
    count.current += 1;
    const press = count.current;
    held.current = press;
    setBusy(true);
    const end = () => {
      if (held.current !== press) return;
      setBusy(false);
      setEnded(press);
    };
    let result: unknown;
    try {
      result = action();
    } catch (e) {
      end();
      throw e;
    }
    // A failure stays the action's own to report: it is not swallowed here.
    void Promise.resolve(result).finally(end);
  }, [doublePressMs]);

  const running = useCallback(() => held.current !== 0, []);
  const reset = useCallback(() => {
    held.current = 0;
    lastPressAt.current = null;
    setBusy(false);
  }, []);

  return { busy, running, run, reset };
}
