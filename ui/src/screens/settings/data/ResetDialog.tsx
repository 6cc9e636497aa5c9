import { TextInput } from '@carbon/react';
import { RESET_WORD, resetWordMatches } from './backupText';
import { AppDialog } from '../../shared/dialog/AppDialog';

export interface ResetDialogProps {
  open: boolean;
  text: string;
  resetting: boolean;
  onText: (text: string) => void;
  /** The reset; the dialog stays busy while the promise it answers runs. */
  onReset: () => Promise<void>;
  onClose: () => void;
}

/** The reset dialog: the destructive button waits until the reset word is typed. */
export function ResetDialog({ open, text, resetting, onText, onReset, onClose }: ResetDialogProps) {
  const matches = resetWordMatches(text);
  return (
    <AppDialog
      open={open}
      danger
      size="sm"
      modalHeading="Reset all data?"
      primaryButtonText={resetting ? 'Resetting…' : 'Delete everything and restart'}
      secondaryButtonText="Cancel"
      primaryButtonDisabled={!matches || resetting}
      preventCloseOnClickOutside
      onRequestSubmit={() => (matches && !resetting ? onReset() : undefined)}
      busy={resetting}
      onClose={onClose}
    >
      <div className="tovrin-stack">
        <p>
          All invoices, clients, payments, vendor details, settings, logo and signature images, imported fonts, archived
          PDFs and every backup (automatic, manual copies kept in Tovrin’s folder, and safety copies) will be
          permanently deleted. This cannot be undone.
        </p>
        <p>Backup files you saved elsewhere are not touched. Tovrin restarts and shows the setup wizard.</p>
        <TextInput
          id="resetConfirm"
          labelText={`Type ${RESET_WORD} to confirm`}
          autoComplete="off"
          value={text}
          disabled={resetting}
          onChange={(e) => onText(e.target.value)}
        />
      </div>
    </AppDialog>
  );
}
