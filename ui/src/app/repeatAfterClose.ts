// The press that closes a dialog or a notice may come twice (Enter pressed twice, a bouncing key):
// the first closes it, the focus goes to another control (a dialog's opener, the control that takes
// a closed notice's place), and the second would press that control (open the dialog afresh). So
// a plain Enter or Space made within a double press's time of the closing press, on the control
// the focus went to, does nothing, until the focus moves on (a press meant for another control
// acts). A press counts from when it was made: a busy page may get the second press long after
// the dialog has closed. A key held down is one press: its repeats are refused, and only a key
// pressed anew ends the refusal.
import { DOUBLE_PRESS_MS, pressedAt as madeAt } from './pressTime';

type KeyLike = Pick<KeyboardEvent, 'key' | 'ctrlKey' | 'metaKey' | 'altKey'>;

/** Whether `e` presses the focused control (Enter or Space without Ctrl, Cmd or Alt). */
export const pressesControl = (e: KeyLike): boolean => (e.key === 'Enter' || e.key === ' ') && !e.ctrlKey && !e.metaKey && !e.altKey;

const inOpenDialog = (el: EventTarget | null): boolean => el instanceof Element && el.closest('.cds--modal.is-visible') !== null;

/**
 * Called as a dialog or a notice closes, `pressedAt` being when its press was made (see pressedAt;
 * -Infinity: never pressed): refuses a press made before `pressedAt` + the double-press time
 * of the control outside dialogs that takes the focus first, and a repeat of such a press there
 * (a key held down) whenever it comes, while the control keeps the focus. Ends at the first key
 * (not a repeat) or pointer press made after that time, or once the focus moves on. Answers what
 * ends the refusal at once.
 */
export function refuseRepeatedPress(pressedAt: number): () => void {
  if (!Number.isFinite(pressedAt)) return () => {};
  const until = pressedAt + DOUBLE_PRESS_MS;
  // The document it listens on, which a test's page may have dropped by the time it ends.
  const doc = document;
  let returnedTo: EventTarget | null = null;
  const onFocus = (e: FocusEvent) => {
    if (inOpenDialog(e.target)) return;
    if (returnedTo === null) returnedTo = e.target;
    else if (e.target !== returnedTo) off();
  };
  const onKey = (e: KeyboardEvent) => {
    // A repeat of a key held down is the press that key made, however long after it comes.
    if (!e.repeat && madeAt(e) >= until) return off();
    if (!pressesControl(e) || returnedTo === null || e.target !== returnedTo) return;
    e.preventDefault();
    e.stopPropagation();
  };
  // Presses come in the order they were made: once one made after the time has come, none made
  // within it is still on its way.
  const onPointer = (e: PointerEvent) => {
    if (madeAt(e) >= until) off();
  };
  const off = () => {
    doc.removeEventListener('focusin', onFocus, true);
    doc.removeEventListener('keydown', onKey, true);
    doc.removeEventListener('keyup', onKey, true);
    doc.removeEventListener('pointerdown', onPointer, true);
  };
  doc.addEventListener('focusin', onFocus, true);
  doc.addEventListener('keydown', onKey, true);
  // Space presses a button as it is let go.
  doc.addEventListener('keyup', onKey, true);
  doc.addEventListener('pointerdown', onPointer, true);
  return off;
}
