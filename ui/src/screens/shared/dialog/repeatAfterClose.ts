// The press that closes a dialog may come twice (Enter pressed twice, a bouncing key): the first
// stores and closes the dialog, the focus goes back to the control that opened it, and the second
// would press that control and open the dialog afresh. So, for a double press's time after the
// dialog's own press, a plain Enter or Space outside an open dialog does nothing.
import { DOUBLE_PRESS_MS } from '../press/useOnePress';

type KeyLike = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey'>;

/** Whether `e` presses the focused control (Enter or Space without Ctrl, Cmd or Alt). */
export const pressesControl = (e: KeyLike): boolean => (e.key === 'Enter' || e.key === ' ') && !e.ctrlKey && !e.metaKey && !e.altKey;

/**
 * Refuses, until `pressedAt` + the double-press time (performance.now() times), a press of a
 * control outside an open dialog; answers what ends the refusal at once.
 */
export function refuseRepeatedPress(pressedAt: number): () => void {
  const until = pressedAt + DOUBLE_PRESS_MS;
  const left = until - performance.now();
  if (!(left > 0)) return () => {};
  const onKey = (e: KeyboardEvent) => {
    if (performance.now() >= until) return off();
    if (!pressesControl(e)) return;
    // A dialog opened meanwhile (the next step) takes its keys.
    if (e.target instanceof Element && e.target.closest('.cds--modal.is-visible')) return;
    e.preventDefault();
    e.stopPropagation();
  };
  const off = () => {
    document.removeEventListener('keydown', onKey, true);
    document.removeEventListener('keyup', onKey, true);
  };
  document.addEventListener('keydown', onKey, true);
  // Space presses a button as it is let go.
  document.addEventListener('keyup', onKey, true);
  setTimeout(off, left);
  return off;
}
