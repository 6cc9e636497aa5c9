// The press that closes a dialog may come twice (Enter pressed twice, a bouncing key): the first
// stores and closes the dialog, the focus goes back to the control that opened it, and the second
// would press that control and open the dialog afresh. So, for a double press's time after the
// dialog's own press, a plain Enter or Space on the control the focus went back to does nothing,
// until the focus moves on (a press meant for another control acts).
import { DOUBLE_PRESS_MS } from '../press/useOnePress';

type KeyLike = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey'>;

/** Whether `e` presses the focused control (Enter or Space without Ctrl, Cmd or Alt). */
export const pressesControl = (e: KeyLike): boolean => (e.key === 'Enter' || e.key === ' ') && !e.ctrlKey && !e.metaKey && !e.altKey;

const inOpenDialog = (el: EventTarget | null): boolean => el instanceof Element && el.closest('.cds--modal.is-visible') !== null;

/**
 * Called as a dialog closes: until `pressedAt` + the double-press time (performance.now() times),
 * refuses a press of the control outside dialogs that takes the focus first, while it keeps it.
 * Answers what ends the refusal at once.
 */
export function refuseRepeatedPress(pressedAt: number): () => void {
  const until = pressedAt + DOUBLE_PRESS_MS;
  const left = until - performance.now();
  if (!(left > 0)) return () => {};
  // The document it listens on, which a test's page may have dropped by the time it ends.
  const doc = document;
  let returnedTo: EventTarget | null = null;
  const onFocus = (e: FocusEvent) => {
    if (inOpenDialog(e.target)) return;
    if (returnedTo === null) returnedTo = e.target;
    else if (e.target !== returnedTo) off();
  };
  const onKey = (e: KeyboardEvent) => {
    if (performance.now() >= until) return off();
    if (!pressesControl(e) || returnedTo === null || e.target !== returnedTo) return;
    e.preventDefault();
    e.stopPropagation();
  };
  const off = () => {
    clearTimeout(timer);
    doc.removeEventListener('focusin', onFocus, true);
    doc.removeEventListener('keydown', onKey, true);
    doc.removeEventListener('keyup', onKey, true);
  };
  doc.addEventListener('focusin', onFocus, true);
  doc.addEventListener('keydown', onKey, true);
  // Space presses a button as it is let go.
  doc.addEventListener('keyup', onKey, true);
  const timer = setTimeout(off, left);
  return off;
}
