import { useLayoutEffect, useRef, type RefObject } from 'react';
import { isTransient, lastFocused, placeOf, returnFocus, type Place } from './focusPlacement';

// Dialogs give the focus back to the control that opened them. That control is not always the
// focused element when a dialog opens: a row menu's item is gone once the menu closes, and a
// button that waits for a native file picker is disabled meanwhile (the focus then falls to the
// page). So the page's focus watch remembers the last control that took the focus outside dialogs
// and menus, and a dialog that opens while nothing useful is focused takes that one as its opener.
// An opener that is gone when the dialog closes (its row deleted) hands the focus to its successor.

/** The control a dialog that opens now was opened from. */
export function currentOpener(): HTMLElement | null {
  const active = document.activeElement;
  if (active instanceof HTMLElement && active !== document.body && !isTransient(active)) return active;
  return lastFocused();
}

/**
 * For dialogs: remembers the opener's place when `open` turns true and gives the focus back to it
 * (or to its successor) when `open` turns false, in the same commit: between the two the focus
 * would sit on the closed dialog, or fall to the page when the field it was in is no longer drawn,
 * and a key pressed then would be lost. `dialog` holds the dialog's element.
 */
export function useRestoreFocus(open: boolean, dialog?: RefObject<Element | null>): void {
  const saved = useRef<Place | null>(null);
  const wasOpen = useRef(false);
  useLayoutEffect(() => {
    if (open && !wasOpen.current) {
      const opener = currentOpener();
      saved.current = opener ? placeOf(opener) : null;
    } else if (!open && wasOpen.current) {
      returnFocus(saved.current, dialog?.current ?? null);
      saved.current = null;
    }
    wasOpen.current = open;
  }, [open, dialog]);
  // A dialog that leaves the page while open (its screen closed) also gives the focus back.
  useLayoutEffect(
    () => () => {
      if (wasOpen.current) returnFocus(saved.current);
    },
    [],
  );
}
