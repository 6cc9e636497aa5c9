// A key held down is one press. Its repeats (keydowns whose `repeat` is set, sent while the key
// stays down) would each press again whatever has the focus by then: Enter clicks a button on
// every keydown, and a held Enter that stored a dialog's form and closed it would, at its first
// repeat, press the control the focus went back to and open the dialog afresh. So a repeat of
// Enter or Space is taken from the page before any handler sees it (the toolkit's components have
// their own), wherever the focus is, except where the key types: Space in a text field, Enter in a
// text area. Typing and moving keys held in a field repeat as before; a button pressed by a held
// Space clicks once, as it is let go.

type KeyLike = Pick<KeyboardEvent, 'key' | 'repeat'>;

/** The input types that take typed text (a space is a character there). */
const TEXT_INPUTS = new Set(['text', 'search', 'email', 'url', 'tel', 'password', 'number']);

/** Whether `key`, pressed in `target`, types into it rather than pressing it. */
function types(key: string, target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target.isContentEditable || target instanceof HTMLTextAreaElement) return true;
  return key === ' ' && target instanceof HTMLInputElement && TEXT_INPUTS.has(target.type);
}

/** Whether `e` is a repeat of a held Enter or Space that would press what it lands on again. */
export function repeatsPress(e: KeyLike, target: EventTarget | null): boolean {
  return e.repeat && (e.key === 'Enter' || e.key === ' ') && !types(e.key, target);
}

const onKeyDown = (e: KeyboardEvent) => {
  if (!repeatsPress(e, e.target)) return;
  e.preventDefault();
  e.stopImmediatePropagation();
};

// On the window, in the capture phase: before every other listener of the page.
if (typeof window !== 'undefined') window.addEventListener('keydown', onKeyDown, true);
