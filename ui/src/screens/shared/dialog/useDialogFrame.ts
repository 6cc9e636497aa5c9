// What every dialog of the app does beside its content: it refuses every close request (Escape,
// the close button, a click outside, Cancel) while it is busy, runs its primary action once (from
// the press until the dialog is gone, a second press does nothing: see act), counts as open for the
// rest of the page exactly while the app holds it open, gives the focus back to its
// opener when it closes, opens with the focus in its first field (or on the dialog itself when
// the toolkit would put it on the close button, whose tooltip would swallow the first Escape),
// closes on one Escape wherever its focus is, keeps the focus inside while a button it held
// turns disabled, and does not let a repeat of a press of its buttons (Enter pressed twice on Save
// or Cancel) press its opener once it has closed.
import { useCallback, useEffect, useLayoutEffect, useRef } from 'react';
import { markDialogOpen } from '../../../app/openDialogs';
import { pressedAt as madeAt } from '../../../app/pressTime';
import { refuseRepeatedPress } from '../../../app/repeatAfterClose';
import { useRestoreFocus } from '../../../app/useRestoreFocus';
import { useOnePress } from '../press/useOnePress';

const FIELD =
  '.cds--modal-content input:not([type="hidden"]):not([disabled]), .cds--modal-content select:not([disabled]), .cds--modal-content textarea:not([disabled])';

/** The element that should hold the focus when a dialog opens, given where the toolkit put it. */
export function initialFocusTarget(dialog: HTMLElement, active: Element | null): HTMLElement {
  const chosen = dialog.querySelector<HTMLElement>('[data-modal-primary-focus]');
  if (chosen) return chosen;
  if (active instanceof HTMLElement && dialog.contains(active) && active.matches('input, select, textarea')) return active;
  const field = dialog.querySelector<HTMLElement>(FIELD);
  if (field) return field;
  if (active instanceof HTMLElement && dialog.contains(active) && !active.classList.contains('cds--modal-close')) return active;
  return dialog;
}

export interface DialogFrame {
  /** For the toolkit's modal: the wrapper around the dialog. */
  ref: React.RefObject<HTMLDivElement | null>;
  /** Asks to close: ignored while busy. Answers false when refused (the composed modal's rule). */
  requestClose: () => boolean;
  /** Wraps a close-like action (Cancel, Later) so that it is ignored while busy. */
  unlessBusy: (action: () => void) => () => void;
  /**
   * Wraps the primary action: a press while the dialog is busy, while an earlier press's action
   * runs (its promise, when it answers one) or while the dialog is closing does nothing, and the
   * dialog refuses to close meanwhile. The lock is taken in the press's own handler.
   */
  act: (action: () => unknown) => (event?: { timeStamp?: number } | null) => void;
  /** Whether the primary action is to be drawn busy: a press is being acted on, or the dialog is closing. */
  acting: boolean;
}

export function useDialogFrame(open: boolean, busy: boolean, onClose: () => void): DialogFrame {
  const ref = useRef<HTMLDivElement | null>(null);
  const busyNow = useRef(busy);
  busyNow.current = busy;
  const openNow = useRef(open);
  openNow.current = open;
  const closeNow = useRef(onClose);
  closeNow.current = onClose;
  const press = useOnePress(0);
  useRestoreFocus(open, ref);

  // Open for the page (its shortcuts, its focus watch) from the commit that opens it to the one
  // that closes it, whatever the toolkit still draws during its fade. Each opening offers the
  // primary action afresh.
  const { reset } = press;
  // When the primary action was last pressed (made, however late the page got it): a repeat of that
  // press after the dialog has closed would press the control the focus went back to.
  const pressedAt = useRef(-Infinity);
  useLayoutEffect(() => {
    if (!open) return;
    reset();
    pressedAt.current = -Infinity;
    const closed = markDialogOpen();
    return () => {
      closed();
      refuseRepeatedPress(pressedAt.current);
    };
  }, [open, reset]);

  const refused = press.running;
  // The toolkit keeps the close handler it had when the dialog opened, so this one never changes
  // and reads the current state.
  const requestClose = useCallback(() => {
    if (busyNow.current || refused()) return false;
    closeNow.current();
    return true;
  }, [refused]);
  const unlessBusy = useCallback(
    (action: () => void) => () => {
      if (!busyNow.current && !refused()) action();
    },
    [refused],
  );
  const { run } = press;
  const act = useCallback(
    (action: () => unknown) => (event?: { timeStamp?: number } | null) => {
      pressedAt.current = madeAt(event);
      if (!openNow.current || busyNow.current) return;
      run(action);
    },
    [run],
  );

  const dialog = () => ref.current?.querySelector<HTMLElement>('[role="dialog"], [role="alertdialog"]') ?? null;

  useEffect(() => {
    if (!open) return;
    // After the toolkit has placed the focus, which the composed modal may do once more a little
    // later: the focus is moved while it sits where the toolkit put it (the close button, the page).
    let placed = false;
    const timers = [0, 60, 200].map((ms) =>
      setTimeout(() => {
        const d = dialog();
        if (!d) return;
        if (!d.hasAttribute('tabindex')) d.tabIndex = -1;
        const active = document.activeElement;
        const leftByToolkit =
          !d.contains(active) || (active instanceof HTMLElement && (active.classList.contains('cds--modal-close') || (!placed && active.closest('.cds--modal-footer') !== null)));
        if (!leftByToolkit) return;
        initialFocusTarget(d, active).focus();
        placed = true;
      }, ms),
    );
    return () => timers.forEach(clearTimeout);
  }, [open]);

  // The close button's tooltip takes an Escape for itself (it only hides the tooltip): while the
  // close button has the focus, Escape closes the dialog at once.
  useEffect(() => {
    if (!open) return;
    const onKey = (e: KeyboardEvent) => {
      const active = document.activeElement;
      if (e.key !== 'Escape' || !(active instanceof HTMLElement) || !active.classList.contains('cds--modal-close')) return;
      if (!ref.current?.contains(active) || busyNow.current) return;
      e.preventDefault();
      e.stopPropagation();
      requestClose();
    };
    document.addEventListener('keydown', onKey, true);
    return () => document.removeEventListener('keydown', onKey, true);
  }, [open, requestClose]);

  // A press of any of its buttons may close it (Cancel, the close button, a step's own button), and
  // its repeat would then press the opener just as the primary action's would: each press of a
  // button counts for the refusal on closing.
  useEffect(() => {
    if (!open) return;
    const onPress = (e: Event) => {
      if (e instanceof KeyboardEvent && e.key !== 'Enter' && e.key !== ' ') return;
      const target = e.target instanceof Element ? e.target : null;
      if (target?.closest('button') && ref.current?.contains(target)) pressedAt.current = madeAt(e);
    };
    document.addEventListener('keydown', onPress, true);
    document.addEventListener('click', onPress, true);
    return () => {
      document.removeEventListener('keydown', onPress, true);
      document.removeEventListener('click', onPress, true);
    };
  }, [open]);

  // A focused button that turns disabled drops the focus to the page: take it back.
  useEffect(() => {
    if (!open) return;
    const t = setTimeout(() => {
      const d = dialog();
      if (d && (document.activeElement === null || document.activeElement === document.body)) d.focus();
    }, 0);
    return () => clearTimeout(t);
  });

  return { ref, requestClose, unlessBusy, act, acting: press.busy || !open };
}
