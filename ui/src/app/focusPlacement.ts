// Where the focus goes when the control that held it cannot keep it: the control is removed (its
// row deleted, its button no longer offered, its picker drawn again), disabled while its command
// runs, or hidden with its screen. The browser then drops the focus to the page, and the next Tab
// starts again at the top. One rule serves every screen and every dialog:
//   - a control drawn again under the same id → that control;
//   - a disabled control → back to it once it is enabled again;
//   - a control of a removed row → the same control of the row now in its place (the next row),
//     else of the previous row, else the list itself; a list marked data-focus-rows="first" takes
//     the row's first field, and its [data-focus-end] control when no row follows;
//   - a control of a row that names its entry (data-entry-key: a list read afresh) → the same
//     control of that entry's row wherever it is drawn now. When a read took the entry off the
//     rows (another entry moved in above it on a full page), the list itself (the screen's heading
//     when the whole list went): the row now in its place shows another entry, and the next Enter
//     would open that one. Only a removal the
//     person asked for (entryRemovedByPerson: a confirmed delete) hands the focus on to the next row;
//   - any other removed control → the nearest control that followed it, else one before it;
//   - a hidden or removed screen → where the focus last was on the screen now shown (the row link
//     of the invoice just left), else that screen's level-1 heading.
// A screen can name the place itself with placeFocusWhenReady (the issued invoice's first action).

import { anyDialogOpen } from './openDialogs';

const TRANSIENT = '[role="dialog"], [role="alertdialog"], [role="menu"], [role="listbox"], .cds--modal';
const FOCUSABLE =
  'a[href], button, input:not([type="hidden"]), select, textarea, [tabindex]:not([tabindex="-1"]), [contenteditable="true"]';
/** How many controls on either side of the focused one are remembered. */
const NEIGHBOURS = 4;
/** How long after the focus was lost the page still places it (a screen's code may be loading). */
const GIVE_UP_MS = 10000;

/** Where a control sat when it took the focus. */
export interface Place {
  el: HTMLElement;
  /** Its row in a list of rows: the list, the row's index and the control's index in the row. */
  row: { list: HTMLElement; index: number; slot: number } | null;
  /** Controls after it (nearest first) and before it (nearest first), on its screen. */
  after: HTMLElement[];
  before: HTMLElement[];
}

/** The attribute of a row naming the entry it shows, in a list that is read afresh. */
export const ENTRY_KEY = 'data-entry-key';

/**
 * Where the focus of the row of entry `key` goes among rows showing `keys`: that entry's row, the
 * list when the entry left the rows by a read, or null for the place rule (rowLanding): a row
 * naming no entry, or an entry the person removed.
 */
export function entryLanding(keys: readonly (string | null)[], key: string | null, removedByPerson: boolean): RowLanding | null {
  if (key === null) return null;
  const index = keys.indexOf(key);
  if (index >= 0) return { kind: 'row', index };
  return removedByPerson ? null : { kind: 'list' };
}

/** Entries the person removed lately (a confirmed delete), by key, with when. */
const removedByPerson = new Map<string, number>();

/** Says that the entry of the row keyed `key` goes because the person removed it. */
export function entryRemovedByPerson(key: string): void {
  removedByPerson.set(key, Date.now());
}

function takeRemovedByPerson(key: string): boolean {
  const now = Date.now();
  for (const [k, at] of removedByPerson) if (now - at > GIVE_UP_MS) removedByPerson.delete(k);
  return removedByPerson.delete(key);
}

/** In a list of `count` rows (after the removal) where row `index` was: which row, the end control or the list. */
export type RowLanding = { kind: 'row'; index: number } | { kind: 'end' } | { kind: 'list' };

/** The row that takes the focus of a removed row that was at `index`. */
export function rowLanding(count: number, index: number, hasEnd: boolean): RowLanding {
  if (index < count) return { kind: 'row', index };
  if (hasEnd) return { kind: 'end' };
  if (count > 0) return { kind: 'row', index: count - 1 };
  return { kind: 'list' };
}

const hiddenByPage = (el: Element): boolean => el.closest('[hidden]') !== null;

/** Whether `el` can take the focus now. */
export function canTakeFocus(el: HTMLElement): boolean {
  if (!el.isConnected || el.matches(':disabled') || hiddenByPage(el)) return false;
  return typeof el.checkVisibility === 'function' ? el.checkVisibility({ visibilityProperty: true }) : true;
}

const focusables = (root: ParentNode): HTMLElement[] => Array.from(root.querySelectorAll<HTMLElement>(FOCUSABLE));
const firstThatCan = (els: Iterable<HTMLElement>): HTMLElement | null => {
  for (const el of els) if (canTakeFocus(el)) return el;
  return null;
};

const screenOf = (el: Element): HTMLElement | null => el.closest<HTMLElement>('[data-screen]');

function rowsOf(list: HTMLElement): HTMLElement[] {
  return Array.from(list.children).filter(
    (c): c is HTMLElement => c instanceof HTMLElement && (list.tagName === 'TBODY' || c.hasAttribute('data-focus-row')),
  );
}

/** The place of `el`, to find a successor for it later. */
export function placeOf(el: HTMLElement): Place {
  let row: Place['row'] = null;
  const list = el.closest<HTMLElement>('tbody, [data-focus-rows]');
  if (list) {
    const rows = rowsOf(list);
    const index = rows.findIndex((r) => r.contains(el));
    if (index >= 0) row = { list, index, slot: Math.max(0, focusables(rows[index]).indexOf(el)) };
  }
  const around = focusables(screenOf(el) ?? document.body);
  const at = around.indexOf(el);
  return {
    el,
    row,
    after: at < 0 ? [] : around.slice(at + 1, at + 1 + NEIGHBOURS),
    before: at < 0 ? [] : around.slice(Math.max(0, at - NEIGHBOURS), at).reverse(),
  };
}

function inRow(row: HTMLElement, slot: number, firstField: boolean): HTMLElement | null {
  const controls = focusables(row);
  if (!firstField && controls[slot] && canTakeFocus(controls[slot])) return controls[slot];
  return firstThatCan(controls);
}

/** The list itself (its table), which presses nothing: its label says where the focus is. */
function listItself(list: HTMLElement): HTMLElement {
  const whole = list.closest<HTMLElement>('table') ?? list;
  if (!whole.hasAttribute('tabindex')) whole.tabIndex = -1;
  return whole;
}

function rowSuccessor(row: NonNullable<Place['row']>, el: HTMLElement): HTMLElement | null {
  const { list } = row;
  // Read off the removed control: its row's markup as last drawn.
  const key = el.closest(`[${ENTRY_KEY}]`)?.getAttribute(ENTRY_KEY) ?? null;
  // The whole list went with the entry in a read: the screen's heading, not a control near it.
  if (!list.isConnected) return key !== null && !removedByPerson.has(key) ? screenLanding() : null;
  if (hiddenByPage(list)) return null;
  const firstField = list.getAttribute('data-focus-rows') === 'first';
  const rows = rowsOf(list);
  const end = list.querySelector<HTMLElement>('[data-focus-end]');
  const keys = rows.map((r) => r.getAttribute(ENTRY_KEY));
  // A row that was drawn again stays at its index; a removed one leaves the next row there.
  const landing =
    entryLanding(keys, key, key !== null && takeRemovedByPerson(key)) ?? rowLanding(rows.length, row.index, end !== null && canTakeFocus(end));
  if (landing.kind === 'end') return end;
  if (landing.kind === 'row') {
    const target = inRow(rows[landing.index], row.slot, firstField);
    if (target) return target;
  }
  return listItself(list);
}

/** Where each screen last had the focus. */
const lastOnScreen = new WeakMap<HTMLElement, HTMLElement>();

function screenLanding(): HTMLElement | null {
  const screen = Array.from(document.querySelectorAll<HTMLElement>('[data-screen]')).find((s) => !hiddenByPage(s));
  if (!screen) return null;
  const remembered = lastOnScreen.get(screen);
  if (remembered && canTakeFocus(remembered)) return remembered;
  const heading = screen.querySelector<HTMLElement>('h1');
  if (heading && !hiddenByPage(heading)) {
    if (!heading.hasAttribute('tabindex')) heading.tabIndex = -1;
    return heading;
  }
  return null;
}

/** The control that takes the focus in place of the one at `place`, or null when none is drawn yet. */
export function successor(place: Place): HTMLElement | null {
  const { el } = place;
  if (canTakeFocus(el)) return el;
  if (el.id) {
    const again = document.getElementById(el.id);
    if (again && again !== el && canTakeFocus(again)) return again;
  }
  const fromRow = place.row ? rowSuccessor(place.row, el) : null;
  if (fromRow) return fromRow;
  return firstThatCan(place.after) ?? firstThatCan(place.before) ?? screenLanding();
}

// ---- The page's watch over the focus ----

interface Watch {
  place: Place;
  /** When the focus was found lost, if it was. */
  lostAt: number | null;
}
let watch: Watch | null = null;

/** Whether `el` lies in a dialog or a menu, which place the focus themselves. */
export const isTransient = (el: Element): boolean => el.closest(TRANSIENT) !== null;

/** The control that had the focus last outside dialogs and menus. */
export function lastFocused(): HTMLElement | null {
  return watch?.place.el ?? null;
}

function focusLost(): boolean {
  const active = document.activeElement;
  if (!(active instanceof HTMLElement) || active === document.body) return true;
  // A control of a closed dialog (the toolkit keeps its markup) has lost the focus too.
  return !active.isConnected || active.matches(':disabled') || hiddenByPage(active) || active.closest('.cds--modal:not(.is-visible)') !== null;
}

/** Whether the control at `place` is disabled while its command runs: it gets the focus back once enabled. */
const working = ({ el }: Place): boolean => el.isConnected && el.matches(':disabled') && !hiddenByPage(el);

function check(): void {
  if (!watch || !focusLost() || anyDialogOpen()) return;
  // A command may run for long (an export); the wait for anything else is bounded.
  if (working(watch.place)) return;
  const now = Date.now();
  watch.lostAt ??= now;
  if (now - watch.lostAt > GIVE_UP_MS) watch = null;
  else successor(watch.place)?.focus();
}

function onFocusIn(event: FocusEvent): void {
  const target = event.target;
  if (!(target instanceof HTMLElement) || isTransient(target)) return;
  watch = { place: placeOf(target), lostAt: null };
  const screen = screenOf(target);
  if (screen) lastOnScreen.set(screen, target);
}

/** A click on the page's background leaves the focus there: nothing is placed for it. */
function onPointerDown(event: PointerEvent): void {
  const target = event.target;
  if (target instanceof Element && target.closest(FOCUSABLE) === null && !isTransient(target)) watch = null;
}

if (typeof document !== 'undefined' && typeof MutationObserver !== 'undefined') {
  document.addEventListener('focusin', onFocusIn, true);
  document.addEventListener('pointerdown', onPointerDown, true);
  // Checked once the current task is over: while the focus moves from one control to another
  // (between their blur and focus events) the page itself holds it for a moment.
  let queued = false;
  const queueCheck = () => {
    if (queued) return;
    queued = true;
    setTimeout(() => {
      queued = false;
      check();
    }, 0);
  };
  new MutationObserver(queueCheck).observe(document.documentElement, {
    subtree: true,
    childList: true,
    attributes: true,
    attributeFilter: ['disabled', 'hidden'],
  });
}

/** Gives `el` the focus as soon as it can take it (it may still be disabled or not yet shown). */
export function placeFocusWhenReady(el: HTMLElement): void {
  watch = { place: placeOf(el), lostAt: null };
  if (canTakeFocus(el)) el.focus();
  else check();
}

/**
 * Gives the focus back to the control at `place` (a dialog's opener), or to its successor when
 * the control is gone, while the focus is lost or still inside `closing` (the dialog that closes:
 * the toolkit may draw it a frame longer). Done at once, in the commit that closes the dialog, so
 * that no key lands on the closed dialog or on the page meanwhile, and once more after the
 * toolkit's last drawing of it; the page's watch finishes the job when the control is still
 * disabled or its successor is not drawn yet.
 */
export function returnFocus(place: Place | null, closing: Element | null = null): void {
  if (!place) return;
  const give = () => {
    const active = document.activeElement;
    if (!focusLost() && !(closing !== null && active !== null && closing.contains(active))) return;
    watch = { place, lostAt: null };
    if (!working(place)) successor(place)?.focus();
  };
  give();
  setTimeout(give, 0);
}
