// When a press was made, and how soon after it another counts as its repeat. A press counts from
// when it was made, not from when the page got to it: a busy page gets two presses made 50 ms
// apart a second apart, and they are still one double press.

/** How soon after a press another one counts as its repeat (the desktop's usual double-click time). */
export const DOUBLE_PRESS_MS = 400;

/** How far ahead of the clock an event's own time may be and still be read on it (ms). */
const AHEAD_MS = 60_000;

/**
 * When `event` was made, on the clock of performance.now(): the event's own time when it has one on
 * that clock (a click made by a key carries the key's), else the time it is handled (an event
 * fired by code may carry 0, or a time since 1970).
 */
export function pressedAt(event?: { timeStamp?: number } | null): number {
  const now = performance.now();
  const made = event?.timeStamp;
  return typeof made === 'number' && made > 0 && made <= now + AHEAD_MS ? made : now;
}
