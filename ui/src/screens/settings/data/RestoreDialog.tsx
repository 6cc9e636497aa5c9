import { InlineLoading, InlineNotification } from '@carbon/react';
import type { PendingRestore } from '../../../app/records';
import { stagedSummary } from './backupText';
import { AppDialog } from '../../shared/dialog/AppDialog';

export type RestoreStage = 'confirm' | 'staging' | 'ready';

export interface RestoreDialogProps {
  file: string | null;
  stage: RestoreStage;
  staged: PendingRestore | null;
  error: string | null;
  restarting: boolean;
  /** The check; nothing closes the dialog while the promise it answers runs. */
  onCheck: () => Promise<void>;
  onRestart: () => Promise<void>;
  onClose: () => void;
}

/** The restore dialog: confirm the chosen file, check and stage it, then offer the restart. Nothing closes it while it checks. */
export function RestoreDialog({ file, stage, staged, error, restarting, onCheck, onRestart, onClose }: RestoreDialogProps) {
  const ready = stage === 'ready';
  return (
    <AppDialog
      open={file !== null}
      danger={stage === 'confirm'}
      size="sm"
      modalHeading={ready ? 'Restart to finish restoring' : 'Restore from this backup?'}
      primaryButtonText={
        ready ? (restarting ? 'Restarting…' : 'Restart now') : stage === 'staging' ? 'Checking the backup…' : 'Check and restore'
      }
      secondaryButtonText={ready ? 'Later' : 'Cancel'}
      primaryButtonDisabled={stage === 'staging' || restarting}
      preventCloseOnClickOutside
      onRequestSubmit={ready ? onRestart : onCheck}
      busy={stage === 'staging'}
      onClose={onClose}
    >
      {error !== null && (
        <InlineNotification kind="error" lowContrast hideCloseButton title="Cannot restore" subtitle={error} />
      )}
      {ready ? (
        staged && (
          <div className="tovrin-stack">
            <p>
              <strong>{staged.backupName}</strong>
              {stagedSummary(staged)}
            </p>
            <p>
              Tovrin must restart to switch to it. Until then nothing has changed. Choose Later to keep working and
              restart from this tab when you are ready (anything you add before restarting will not be in the restored
              data, but stays in the safety copy).
            </p>
          </div>
        )
      ) : (
        <div className="tovrin-stack">
          <p>
            File: <strong className="tovrin-data__path">{file}</strong>
          </p>
          <p>
            Everything now in Tovrin (invoices, clients, payments, settings, images, archived PDFs and fonts) will be
            replaced by the contents of this backup.
          </p>
          <ul className="tovrin-list">
            <li>The file is checked first; a damaged or newer-version backup is refused and nothing changes.</li>
            <li>Your current data is moved to a safety copy in Tovrin’s backups folder before the swap. It is never deleted.</li>
            <li>Tovrin restarts to complete the restore.</li>
          </ul>
          {stage === 'staging' && (
            <InlineLoading description="Checking every file against the manifest and testing the database" />
          )}
        </div>
      )}
    </AppDialog>
  );
}
