// A storing action acts once per press. The lock is taken in the press's own handler, not a render
// later (the second click of a double click, or a key, may come before that render), and it is let
// go only once the action has ended and what it changed is drawn: until then the control that
// started it shows busy, so it is never offered enabled with the same fields for a moment.
//
// A button of a screen stays where it is after its action, so a quick action may have ended before
// a double click's second half arrives. That half is told by what it is, not by the time alone: a
// click the pointer counts as the second (or later) of a run of clicks, or a press that would
// store the same as the last one within a double click's time (Enter pressed twice). A press with
// something new to store acts however soon it follows. An action that asks a question first gives
// no payload: the lock holds through the question, and a press after it was answered is meant.
// Only a press whose action stored what it was pressed for counts as stored: after a failure (or
// a refusal, or a question answered no) the same press is a retry and acts at once.
// (A dialog's primary button needs no such rule: the dialog refuses presses while it closes, and a
// step it moves on to offers a new action.)
// A press counts from when it was made, not from when the page got to it: a busy page gets two
// presses made 50 ms apart a second apart, and they are still one double press.
import { useCallback, useLayoutEffect, useRef, useState } from 'react';
import { DOUBLE_PRESS_MS, pressedAt } from '../../../app/pressTime';

/** One press of a control. */
export interface Press {
  /** When it was made (ms, see pressedAt). */
  at: number;
  /** The click's own count (a click event's `detail`): 2 or more is a later click of a double click; 0 for a key. */
  clicks: number;
  /** A keydown of a key held down (its `repeat`): the same press as the key's first keydown. */
  repeat?: boolean;
  /** What the press would store, as text (the same text is the same payload); none for an action that asks first. */
  payload?: string;
  /** Whether its action stored that payload: set once the action has ended, false when it failed or stored nothing. */
  stored?: boolean;
}

/**
 * Whether `press` acts: no earlier press holds the lock, it is not a key held down, nor a later
 * click of a double click, and it is not a repeat of `last` (the same payload within
 * `doublePressMs`, `last` having stored it).
 */
export function pressActs(held: boolean, last: Press | null, press: Press, doublePressMs: number): boolean {
  if (held || press.repeat === true) return false;
  if (doublePressMs > 0 && press.clicks >= 2) return false;
  if (press.payload === undefined || last === null || last.stored !== true || last.payload !== press.payload) return true;
  return press.at - last.at >= doublePressMs;
}

/** What a control's handler knows of its press: the event (for its click count and its time). */
export interface PressEvent {
  event?: { detail?: number; timeStamp?: number; repeat?: boolean } | null;
}

/** A press of a storing action: also what it stores. */
export interface StoringPress extends PressEvent {
  payload: unknown;
}

/** What a storing action answers: whether it stored its payload (false when it failed, was refused, or the user said no). */
export type Stored = boolean | Promise<boolean>;

export interface OnePress {
  /** Whether an action runs, for drawing its control busy. */
  busy: boolean;
  /** Whether an action runs at this moment (for handlers, which may come before the next render). */
  running: () => boolean;
  /** Runs `action` if the press acts (see pressActs); its promise, if it answers one, is waited for. */
  run: {
    /** A storing action answers whether it stored: only then is the same press within the double-click time its repeat. */
    (action: () => Stored, press: StoringPress): void;
    (action: () => unknown, press?: PressEvent & { payload?: undefined }): void;
  };
  /** Forgets the last press (its control is offered afresh); a running action's end then changes nothing. */
  reset: () => void;
}

const payloadText = (payload: unknown): string => (typeof payload === 'string' ? payload : JSON.stringify(payload) ?? '');

/** `doublePressMs`: how soon after a press another one is taken for its repeat (0: never, nor a later click). */
export function useOnePress(doublePressMs: number = DOUBLE_PRESS_MS): OnePress {
  const held = useRef(0);
  const count = useRef(0);
  const last = useRef<Press | null>(null);
  const [busy, setBusy] = useState(false);
  // The press whose end has been drawn: its lock goes once that drawing is on screen.
  const [ended, setEnded] = useState(0);
  useLayoutEffect(() => {
    if (ended !== 0 && held.current === ended) held.current = 0;
  }, [ended]);

  const run = useCallback((action: () => unknown, of: PressEvent & { payload?: unknown } = {}) => {
    const press: Press = {
      at: pressedAt(of.event),
      clicks: of.event?.detail ?? 0,
      repeat: of.event?.repeat === true,
      payload: of.payload === undefined ? undefined : payloadText(of.payload),
    };
    if (!pressActs(held.current !== 0, last.current, press, doublePressMs)) return;
    last.current = press;
    count.current += 1;
    const id = count.current;
    held.current = id;
    setBusy(true);
    // What the press stored is known before its lock goes, so that the press after it is judged by it.
    const end = (stored: boolean) => {
      if (last.current === press) last.current = { ...press, stored };
      if (held.current !== id) return;
      setBusy(false);
      setEnded(id);
    };
    let result: unknown;
    try {
      result = action();
    } catch (e) {
      end(false);
      throw e;
    }
    // A failure stays the action's own to report: it is not swallowed here.
    void Promise.resolve(result).then(
      (stored) => end(stored === true),
      (e: unknown) => {
        end(false);
        throw e;
      },
    );
  }, [doublePressMs]);

  const running = useCallback(() => held.current !== 0, []);
  const reset = useCallback(() => {
    held.current = 0;
    last.current = null;
    setBusy(false);
  }, []);

  return { busy, running, run, reset };
}
