// A storing action acts once per press. The lock is taken in the press's own handler, not a render
// later (the second click of a double click, or a key, may come before that render), and it is let
// go only once the action has ended and what it changed is drawn: until then the control that
// started it shows busy, so it is never offered enabled with the same fields for a moment. A press
// that follows the last one within a double click's time is that double click's second half, also
// when the action was quicker than the double click.
import { useCallback, useLayoutEffect, useRef, useState } from 'react';

/** How soon after a press another one counts as the same double click (the desktop's usual double-click time). */
export const DOUBLE_PRESS_MS = 400;

/** Whether a press at `now` acts: no earlier press holds the lock, and it is not the second half of a double click. */
export function pressActs(held: boolean, lastPressAt: number | null, now: number): boolean {
  return !held && (lastPressAt === null || now - lastPressAt >= DOUBLE_PRESS_MS);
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

export function useOnePress(): OnePress {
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
    if (!pressActs(held.current !== 0, lastPressAt.current, now)) return;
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
  }, []);

  const running = useCallback(() => held.current !== 0, []);
  const reset = useCallback(() => {
    held.current = 0;
    lastPressAt.current = null;
    setBusy(false);
  }, []);

  return { busy, running, run, reset };
}
