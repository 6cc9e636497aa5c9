// What the invoice editor shows first (the next invoice number, the clients, bank accounts and
// unfinished drafts), asked for as soon as the settings say the editor comes next rather than once
// it has been drawn, so that its first drawing already shows them.

import { api } from './api';
import type { BankAccount, Client, DraftListRow } from './records';

export interface EditorStartData {
  number: string;
  clients: Client[];
  banks: BankAccount[];
  drafts: DraftListRow[];
}

export interface EditorStart {
  /** The data, when it has already arrived. */
  ready: EditorStartData | null;
  /** The data (the same, or still on its way). */
  later: Promise<EditorStartData>;
}

const load = (): Promise<EditorStartData> =>
  Promise.all([api.peekNextInvoiceNumber(), api.listClients(), api.listBanks(), api.listDrafts()]).then(([number, clients, banks, drafts]) => ({
    number,
    clients,
    banks,
    drafts,
  }));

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

/** The data asked for at the start, once; afterwards (or without it) a fresh request. */
export function takeEditorStart(): EditorStart {
  const taken = asked;
  asked = null;
  return taken ?? { ready: null, later: load() };
}
