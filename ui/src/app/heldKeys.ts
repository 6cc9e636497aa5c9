// A key held down is one press. Its repeats (keydowns whose `repeat` is set, sent while the key
// stays down) would each press again whatever has the focus by then: Enter clicks a button on
// every keydown, and a held Enter that stored a dialog's form and closed it would, at its first
// repeat, press the control the focus went back to and open the dialog afresh. So a repeat of
// Enter or Space is taken from the page before any handler sees it (the toolkit's components have
// their own), but only where it would press something: a control that is pressed (a button, link,
// checkbox, switch, tab, menu item, list option, a row, a toolkit element in any of these roles),
// and, for Enter, a one-line field, where it submits the form or picks the entry searched.
// Everywhere else the key does what the browser does with it: Space in a text field or Enter in a
// text area types, and Space held on the page scrolls it on. A button pressed by a held Space
// clicks once, as it is let go.

type KeyLike = Pick<KeyboardEvent, 'key' | 'repeat'>;

/** The input types that take typed text (a space is a character there). */
const TEXT_INPUTS = new Set(['text', 'search', 'email', 'url', 'tel', 'password', 'number']);

/** The roles of what Enter or Space presses, and the elements that have them without saying so. */
const PRESSED_ROLES = [
  'button', 'link', 'checkbox', 'switch', 'radio', 'tab', 'menuitem', 'menuitemcheckbox', 'menuitemradio', 'option', 'row', 'treeitem',
];
const PRESSED = [
  ...PRESSED_ROLES.map((role) => `[role="${role}"]`),
  'button', 'a[href]', 'summary', 'tr',
  ...['button', 'submit', 'reset', 'image', 'checkbox', 'radio', 'file', 'color'].map((type) => `input[type="${type}"]`),
].join(', ');

/** Whether `key`, pressed in `target`, types into it rather than pressing it. */
function types(key: string, target: Element): boolean {
  if ((target instanceof HTMLElement && target.isContentEditable) || target instanceof HTMLTextAreaElement) return true;
  return key === ' ' && target instanceof HTMLInputElement && TEXT_INPUTS.has(target.type);
}

/** Whether `key` pressed in `target` presses something: a control, or (Enter) a one-line field's form or search. */
function presses(key: string, target: Element): boolean {
  if (types(key, target)) return false;
  // A key on an element inside a pressed one (a cell of a row) reaches the pressed one's handlers too.
  if (target.closest(PRESSED) !== null) return true;
  return key === 'Enter' && target instanceof HTMLInputElement;
}

/** Whether `e` is a repeat of a held Enter or Space that would press what it lands on again. */
export function repeatsPress(e: KeyLike, target: EventTarget | null): boolean {
  return e.repeat && (e.key === 'Enter' || e.key === ' ') && target instanceof Element && presses(e.key, target);
}

const onKeyDown = (e: KeyboardEvent) => {
  if (!repeatsPress(e, e.target)) return;
  e.preventDefault();
  e.stopImmediatePropagation();
};

// On the window, in the capture phase: before every other listener of the page.
if (typeof window !== 'undefined') window.addEventListener('keydown', onKeyDown, true);
