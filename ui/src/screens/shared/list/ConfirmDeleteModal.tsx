// The danger dialog that asks before a stored row is deleted.

import type { ConfirmedDelete } from './useConfirmedDelete';
import { AppDialog } from '../dialog/AppDialog';

export interface ConfirmDeleteModalProps<T> {
  deletion: ConfirmedDelete<T>;
  heading: string;
  /** What the dialog says about the row. */
  question: (row: T) => string;
  /** Whether the buttons wait; the deletion's own state unless the screen shares one. */
  busy?: boolean;
}

export function ConfirmDeleteModal<T>({ deletion, heading, question, busy = deletion.busy }: ConfirmDeleteModalProps<T>) {
  return (
    <AppDialog
      open={deletion.target !== null}
      danger
      size="xs"
      modalHeading={heading}
      primaryButtonText={busy ? 'Deleting…' : 'Delete'}
      secondaryButtonText="Cancel"
      primaryButtonDisabled={busy}
      onRequestSubmit={deletion.confirm}
      busy={busy}
      onClose={deletion.cancel}
    >
      <p>{deletion.target ? question(deletion.target) : ''}</p>
    </AppDialog>
  );
}
