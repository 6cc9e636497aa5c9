// Deleting a stored row once the user has confirmed it in a dialog: the row the dialog asks about,
// whether the deletion is running, and the deletion with its toasts.
import { useState } from 'react';
import { errorMessage } from '../../../app/bridge';
import { entryRemovedByPerson } from '../../../app/focusPlacement';
import { useToast } from '../../../app/ToastProvider';

export interface ConfirmedDelete<T> {
  /** The row the dialog asks about; null while it is closed. */
  target: T | null;
  busy: boolean;
  ask: (row: T) => void;
  cancel: () => void;
  confirm: () => Promise<void>;
}

export interface DeleteSpec<T> {
  remove: (id: number) => Promise<unknown>;
  /** The toasts: "Client deleted" with the row's name, "Could not delete client" with the error. */
  deletedTitle: string;
  failTitle: string;
  nameOf: (row: T) => string;
  /** The key its row is drawn with (data-entry-key): the focus goes on to the next row, as asked. */
  entryKey: (id: number) => string;
  onDeleted: () => void;
}

export function useConfirmedDelete<T extends { id: number | null }>(spec: DeleteSpec<T>): ConfirmedDelete<T> {
  const toast = useToast();
  const [target, setTarget] = useState<T | null>(null);
  const [busy, setBusy] = useState(false);

  const confirm = async () => {
    const row = target;
    if (!row || row.id === null) return;
    setBusy(true);
    try {
      await spec.remove(row.id);
      toast.success(spec.deletedTitle, spec.nameOf(row));
      entryRemovedByPerson(spec.entryKey(row.id));
      setTarget(null);
      spec.onDeleted();
    } catch (e) {
      toast.error(spec.failTitle, errorMessage(e));
    } finally {
      setBusy(false);
    }
  };

  return { target, busy, ask: setTarget, cancel: () => setTarget(null), confirm };
}
