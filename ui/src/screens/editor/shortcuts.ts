// The editor's keyboard shortcuts, as a decision on one key event.

export type ShortcutAction = 'swallow' | 'new' | 'save' | 'addLine' | 'issue' | 'help';

export interface KeyLike {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  /** A keydown of a key held down. */
  repeat?: boolean;
}

export interface ShortcutContext {
  /** The editor is the current view. */
  active: boolean;
  /** The editor shows an issued invoice. */
  issued: boolean;
  /** The focus is in a text field, text area, list or editable element. */
  typing: boolean;
  /** A dialog is open: the keys are its own, whatever the view behind it. */
  dialog: boolean;
}

export function shortcutFor(e: KeyLike, ctx: ShortcutContext): ShortcutAction | null {
  const action = shortcutOf(e, ctx);
  // A shortcut held down acts once: its repeats are the same press.
  return action !== null && e.repeat === true ? 'swallow' : action;
}

function shortcutOf(e: KeyLike, ctx: ShortcutContext): ShortcutAction | null {
  const mod = e.ctrlKey || e.metaKey;
  const key = e.key.length === 1 ? e.key.toLowerCase() : e.key;
  // The page cannot be reloaded from the keyboard: the form would be lost.
  if (e.key === 'F5' || (mod && key === 'r')) return 'swallow';
  if (ctx.dialog) return null;
  if (mod && !e.shiftKey && !e.altKey) {
    if (key === 'n') return 'new';
    if (!ctx.active) return null;
    if (key === 's') return 'save';
    if (ctx.issued) return null;
    if (key === 'l') return 'addLine';
    if (e.key === 'Enter') return 'issue';
    return null;
  }
  if (e.key === '?' && !e.ctrlKey && !e.altKey && ctx.active && !ctx.typing) return 'help';
  return null;
}

/** Whether the focused element takes typed text, so that "?" is a character there. */
export function isTypingTarget(el: Element | null): boolean {
  if (!el) return false;
  const tag = el.tagName;
  if (tag === 'TEXTAREA' || tag === 'SELECT') return true;
  if (tag === 'INPUT') {
    const type = (el as HTMLInputElement).type;
    return !['button', 'checkbox', 'radio', 'submit', 'reset', 'range', 'color', 'file', 'image'].includes(type);
  }
  const role = el.getAttribute('role');
  if (role === 'listbox' || role === 'combobox' || role === 'textbox') return true;
  return (el as HTMLElement).isContentEditable === true;
}

export const SHORTCUT_ROWS: ReadonlyArray<readonly [string, string]> = [
  ['Ctrl + N', 'New invoice'],
  ['Ctrl + S', 'Save draft'],
  ['Ctrl + Enter', 'Issue and export PDF'],
  ['Ctrl + L', 'Add line item'],
  ['?', 'Show this list'],
];
