// What the invoice editor shows first (the next invoice number, the clients, bank accounts,
// unfinished drafts and the user fonts its template may use), asked for as the page starts rather
// than once the editor has been drawn, so that its first drawing (and its first preview) already
// has them.

import { api } from './api';
import type { BankAccount, Client, DraftListRow, UserFont } from './records';

export interface EditorStartData {
  number: string;
  clients: Client[];
  banks: BankAccount[];
  drafts: DraftListRow[];
  /** The visible user fonts (none when they could not be listed; the next change of the library lists them again). */
  userFonts: UserFont[];
}

export interface EditorStart {
  /** The data, when it has already arrived. */
  ready: EditorStartData | null;
  /** The data (the same, or still on its way). */
  later: Promise<EditorStartData>;
}

const load = (): Promise<EditorStartData> =>
  Promise.all([
    api.peekNextInvoiceNumber(),
    api.listClients(),
    api.listBanks(),
    api.listDrafts(),
    api.listUserFonts(false).catch((): UserFont[] => []),
  ]).then(([number, clients, banks, drafts, userFonts]) => ({ number, clients, banks, drafts, userFonts }));

let asked: EditorStart | null = null;

/** Asks for the editor's first data now (the editor's first opening takes it); settles when it has arrived or failed. */
export function askEditorStart(): Promise<void> {
  if (asked) return asked.later.then(() => undefined, () => undefined);
  const pending: EditorStart = { ready: null, later: load() };
  pending.later.then(
    (data) => {
      pending.ready = data;
    },
    () => undefined,
  );
  asked = pending;
  return pending.later.then(() => undefined, () => undefined);
}

/** Drops the data asked for at the start (the editor does not come first). */
export function forgetEditorStart(): void {
  asked = null;
}

/** The data asked for at the start, once; afterwards (or without it) a fresh request. */
export function takeEditorStart(): EditorStart {
  const taken = asked;
  asked = null;
  return taken ?? { ready: null, later: load() };
}
