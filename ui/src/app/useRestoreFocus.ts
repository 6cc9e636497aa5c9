import { useEffect, useRef } from 'react';

/**
 * For dialogs: remembers the focused element when `open` turns true and gives the focus back
 * to it, on the next turn of the event loop, when `open` turns false (if it is still on the page).
 */
export function useRestoreFocus(open: boolean): void {
  const saved = useRef<HTMLElement | null>(null);
  const wasOpen = useRef(false);
  useEffect(() => {
    if (open && !wasOpen.current) {
      saved.current = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    } else if (!open && wasOpen.current) {
      const target = saved.current;
      saved.current = null;
      setTimeout(() => {
        if (target && target.isConnected) target.focus();
      }, 0);
    }
    wasOpen.current = open;
  }, [open]);
}
