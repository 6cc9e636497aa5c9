// A notice floats over the page and goes at the first click of its close button, so the rest of a
// double click there would land on whatever the notice covered (or on the notice that moves up
// into its place). The presses that belong to the closing click, made at its spot within the
// double-press time or counted by the pointer as later clicks of its run, reach nothing. A
// notice closed by a key on its close button hands the focus on (see focusPlacement), and a
// repeat of that key is refused on the control that takes it. A press counts from when it was
// made (see pressedAt).
import { DOUBLE_PRESS_MS, pressedAt } from './pressTime';
import { refuseRepeatedPress } from './repeatAfterClose';

/** Where a notice was on screen (viewport pixels). */
export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** A pointer press, or part of one, as its event shows it. */
export interface PointerPress {
  x: number;
  y: number;
  /** When it was made (ms, see pressedAt). */
  at: number;
  /** The pointer's count of clicks in its run (a mouse event's `detail`; 0 where it is not counted). */
  clicks: number;
}

/** Whether `press` belongs to the click that closed a notice at `box`, made at `closedAt`. */
export function belongsToClose(box: Box, closedAt: number, press: PointerPress): boolean {
  const inside = press.x >= box.left && press.x <= box.right && press.y >= box.top && press.y <= box.bottom;
  return inside && (press.clicks >= 2 || press.at - closedAt < DOUBLE_PRESS_MS);
}

// What a click is made of; the mouse button's press (which carries the click count) decides.
const PARTS = ['pointerdown', 'mousedown', 'pointerup', 'mouseup', 'click', 'dblclick', 'auxclick'] as const;

let guarding: (() => void) | null = null;

/**
 * Called from the close button's click: guards the notice's spot against the rest of that click's
 * double click (or, for a click made by a key, the control that takes the focus against a repeat
 * of the key). The guard ends at the first mouse press that does not belong to the closing click.
 */
export function guardClosedNotice(event: { detail: number; timeStamp: number; target: EventTarget | null }): void {
  guarding?.();
  const at = pressedAt(event);
  const notice = event.target instanceof Element ? event.target.closest('.cds--toast-notification') : null;
  if (!notice) return;
  if (event.detail === 0) {
    // A key pressed on the close button: the focus goes on from the notice (see focusPlacement).
    if (notice.contains(document.activeElement)) refuseRepeatedPress(at);
    return;
  }
  const box: Box = notice.getBoundingClientRect();
  // A notice that is not laid out (a page without layout) covered nothing.
  if (box.right <= box.left || box.bottom <= box.top) return;
  const onPart = (e: MouseEvent) => {
    if (belongsToClose(box, at, { x: e.clientX, y: e.clientY, at: pressedAt(e), clicks: e.type.startsWith('pointer') ? 0 : e.detail })) {
      e.preventDefault();
      e.stopImmediatePropagation();
    } else if (e.type === 'mousedown') {
      off();
    }
  };
  const off = () => {
    for (const type of PARTS) window.removeEventListener(type, onPart, true);
    if (guarding === off) guarding = null;
  };
  for (const type of PARTS) window.addEventListener(type, onPart, true);
  guarding = off;
}
