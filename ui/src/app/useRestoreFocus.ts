import { useEffect, useRef } from 'react';

// Dialogs give the focus back to the control that opened them. That control is not always the
// focused element when a dialog opens: a row menu's item is gone once the menu closes, and a
// button that waits for a native file picker is disabled meanwhile (the focus then falls to the
// page). So the page remembers the last control that took the focus outside dialogs and menus,
// and a dialog that opens while nothing useful is focused takes that one as its opener.

const TRANSIENT = '[role="dialog"], [role="alertdialog"], [role="menu"], [role="listbox"], .cds--modal';
let lastOpener: HTMLElement | null = null;

function rememberFocus(event: FocusEvent): void {
  const target = event.target;
  if (target instanceof HTMLElement && !target.closest(TRANSIENT)) lastOpener = target;
}

if (typeof document !== 'undefined') document.addEventListener('focusin', rememberFocus, true);

/** The control a dialog that opens now was opened from. */
export function currentOpener(): HTMLElement | null {
  const active = document.activeElement;
  if (active instanceof HTMLElement && active !== document.body && !active.closest(TRANSIENT)) return active;
  return lastOpener;
}

/** Focuses the opener once it can take the focus again (it may be re-enabled by the same update). */
function focusOpener(target: HTMLElement | null): void {
  if (!target) return;
  let tries = 0;
  const attempt = () => {
    if (!target.isConnected) return;
    if ((target as HTMLButtonElement).disabled && tries++ < 5) {
      setTimeout(attempt, 50);
      return;
    }
    target.focus();
  };
  setTimeout(attempt, 0);
}

/**
 * For dialogs: remembers the opener when `open` turns true and gives the focus back to it when
 * `open` turns false (if it is still on the page).
 */
export function useRestoreFocus(open: boolean): void {
  const saved = useRef<HTMLElement | null>(null);
  const wasOpen = useRef(false);
  useEffect(() => {
    if (open && !wasOpen.current) {
      saved.current = currentOpener();
    } else if (!open && wasOpen.current) {
      const target = saved.current;
      saved.current = null;
      focusOpener(target);
    }
    wasOpen.current = open;
  }, [open]);
  // A dialog that leaves the page while open (its screen closed) also gives the focus back.
  useEffect(
    () => () => {
      if (wasOpen.current) focusOpener(saved.current);
    },
    [],
  );
}
