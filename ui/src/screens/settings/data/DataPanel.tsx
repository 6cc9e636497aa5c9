// The Data tab: back up, restore (check and stage, then restart), the automatic backup switch,
// the setup wizard again, and the reset of all data.
import { Button, InlineLoading, InlineNotification, Tile, Toggle } from '@carbon/react';
import { useCallback, useEffect, useState, type ReactNode } from 'react';
import { api } from '../../../app/api';
import { errorMessage } from '../../../app/bridge';
import { confirm, openDialog, saveDialog } from '../../../app/plugins';
import type { BackupStatus, PendingRestore, Settings } from '../../../app/records';
import { useToast } from '../../../app/ToastProvider';
import {
  BACKUP_FILTERS,
  autoBackupLine,
  backupSavedText,
  defaultBackupPath,
  hasZipExtension,
  lastRestoreText,
  pendingRestoreText,
  removeAppStorageKeys,
  restoreDisabled,
  withZipExtension,
} from './backupText';
import { useOnePress } from '../../shared/press/useOnePress';
import { ResetDialog } from './ResetDialog';
import { RestoreDialog, type RestoreStage } from './RestoreDialog';
import './dataPanel.scss';

export interface DataPanelProps {
  /** The record the frame holds. */
  settings: Settings;
  /** Makes the frame read the settings again. */
  onSettingsChanged: () => void;
}

function Section({ title, text, children }: { title: string; text?: string; children: ReactNode }) {
  return (
    <Tile className="tovrin-data__tile">
      <h3 className="tovrin-section-title">{title}</h3>
      {text && <p className="tovrin-muted">{text}</p>}
      {children}
    </Tile>
  );
}

/**
 * The path to write: the chosen one when it ends in ".zip"; otherwise the save dialog opens
 * again on the name with ".zip", so that the system's own overwrite question guards a file of
 * that name. Null when the user cancels.
 */
async function chooseBackupPath(defaultPath: string): Promise<string | null> {
  let path = await saveDialog({ defaultPath, filters: BACKUP_FILTERS });
  while (path && !hasZipExtension(path)) {
    path = await saveDialog({
      defaultPath: withZipExtension(path),
      filters: BACKUP_FILTERS,
      title: 'Save the backup as a .zip file',
    });
  }
  return path || null;
}

export function DataPanel({ settings, onSettingsChanged }: DataPanelProps) {
  const toast = useToast();
  const [status, setStatus] = useState<BackupStatus | null>(null);
  const [backingUp, setBackingUp] = useState(false);
  const [choosing, setChoosing] = useState(false);
  const [file, setFile] = useState<string | null>(null);
  const [stage, setStage] = useState<RestoreStage>('confirm');
  const [staged, setStaged] = useState<PendingRestore | null>(null);
  const [restoreError, setRestoreError] = useState<string | null>(null);
  const [restarting, setRestarting] = useState(false);
  const [resetOpen, setResetOpen] = useState(false);
  const [resetText, setResetText] = useState('');
  const [resetting, setResetting] = useState(false);
  const setupAgain = useOnePress();

  const loadStatus = useCallback(async () => {
    try {
      setStatus(await api.getBackupStatus());
    } catch (e) {
      toast.error('Could not read the backup status', errorMessage(e));
    }
  }, [toast]);

  useEffect(() => {
    void loadStatus();
  }, [loadStatus]);

  const backUp = async () => {
    setBackingUp(true);
    try {
      let folder = '';
      try {
        folder = await api.getLastExportDir();
      } catch {
        folder = '';
      }
      const path = await chooseBackupPath(defaultBackupPath(folder, new Date()));
      if (!path) return;
      try {
        const r = await api.createBackup(path);
        toast.success('Backup saved', backupSavedText(r.fileCount, r.totalBytes, r.path));
      } catch (e) {
        toast.error('Backup failed', errorMessage(e));
      }
    } catch (e) {
      toast.error('Backup failed', errorMessage(e));
    } finally {
      setBackingUp(false);
    }
  };

  const pickRestoreFile = async () => {
    setChoosing(true);
    try {
      const chosen = await openDialog({ multiple: false, directory: false, filters: BACKUP_FILTERS });
      if (typeof chosen !== 'string') return;
      setRestoreError(null);
      setStaged(null);
      setStage('confirm');
      setFile(chosen);
    } catch (e) {
      toast.error('Could not open the file picker', errorMessage(e));
    } finally {
      setChoosing(false);
    }
  };

  const checkAndRestore = async () => {
    if (file === null) return;
    setStage('staging');
    setRestoreError(null);
    try {
      setStaged(await api.restoreBackup(file));
      setStage('ready');
    } catch (e) {
      const text = errorMessage(e);
      setRestoreError(text);
      setStage('confirm');
      toast.error('This backup cannot be restored', text);
    }
  };

  const restart = async (then: string) => {
    setRestarting(true);
    try {
      await api.restartApp();
    } catch (e) {
      setRestarting(false);
      toast.error('Could not restart Tovrin', `${errorMessage(e)} ${then}`);
    }
  };
  const restartForRestore = () => restart('Close and reopen the app to finish the restore.');

  const closeRestore = () => {
    if (stage === 'staging') return;
    setFile(null);
    void loadStatus();
  };

  const cancelRestore = async () => {
    try {
      await api.cancelPendingRestore();
      toast.info('Restore cancelled', 'Your data was not changed.');
    } catch (e) {
      toast.error('Could not cancel the restore', errorMessage(e));
    }
    setFile(null);
    await loadStatus();
  };

  const switchAuto = async (on: boolean) => {
    try {
      const stored = await api.setAutoBackup(on);
      setStatus((s) => (s ? { ...s, autoBackup: stored } : s));
      toast.success(stored ? 'Automatic backup on' : 'Automatic backup off');
    } catch (e) {
      toast.error('Could not change automatic backup', errorMessage(e));
      await loadStatus();
    }
  };

  const openFolder = async (call: () => Promise<unknown>) => {
    try {
      await call();
    } catch (e) {
      toast.error('Could not open the folder', errorMessage(e));
    }
  };

  const runSetupAgain = async () => {
    const ok = await confirm(
      'Open the setup wizard again? Your invoices, clients and backups are kept, and the wizard starts with your current details.',
      { title: 'Run setup again', kind: 'warning' },
    );
    if (!ok) return;
    try {
      await api.saveSettings({ ...settings, onboarded: false });
      onSettingsChanged();
    } catch (e) {
      toast.error('Could not start setup', errorMessage(e));
    }
  };

  const reset = async () => {
    setResetting(true);
    try {
      await api.resetAllData();
    } catch (e) {
      setResetting(false);
      toast.error('Could not reset', errorMessage(e));
      return;
    }
    removeAppStorageKeys(globalThis.localStorage);
    try {
      await api.restartApp();
    } catch (e) {
      setResetting(false);
      toast.error('Could not restart Tovrin', `${errorMessage(e)} Close and reopen the app to finish the reset.`);
    }
  };

  const pending = status?.pendingRestore ?? null;
  const last = status?.lastRestore ?? null;

  return (
    <div className="tovrin-stack tovrin-data">
      {pending && (
        <div className="tovrin-data__banner">
          <InlineNotification
            kind="warning"
            lowContrast
            hideCloseButton
            title="A restore is waiting for a restart"
            subtitle={pendingRestoreText(pending)}
          />
          <div className="tovrin-actions">
            <Button size="md" disabled={restarting} onClick={() => void restartForRestore()}>
              {restarting ? 'Restarting…' : 'Restart now'}
            </Button>
            <Button size="md" kind="tertiary" disabled={restarting} onClick={() => void cancelRestore()}>
              Cancel restore
            </Button>
          </div>
        </div>
      )}

      <Section
        title="Back up"
        text="Saves one zip with your invoices, clients, payments, settings, logo and signature images, archived PDFs and imported fonts. Keep a copy somewhere other than this computer."
      >
        <div className="tovrin-actions">
          <Button size="md" disabled={backingUp} onClick={() => void backUp()}>
            {backingUp ? 'Backing up…' : 'Back up now'}
          </Button>
          {backingUp && <InlineLoading className="tovrin-data__progress" description="Writing the backup" />}
        </div>
      </Section>

      <Section
        title="Restore from backup"
        text="Replaces everything in Tovrin with the contents of a backup file. Your current data is moved into a safety copy first, never deleted."
      >
        <div className="tovrin-actions">
          <Button
            size="md"
            kind="danger--tertiary"
            disabled={restoreDisabled(status, choosing)}
            onClick={() => void pickRestoreFile()}
          >
            Restore from backup…
          </Button>
        </div>
        {last && (
          <div className="tovrin-data__status">
            <p>{lastRestoreText(last)}</p>
            {last.safetyDir && (
              <Button
                size="sm"
                kind="ghost"
                onClick={() => void openFolder(() => api.revealInFolder(last.safetyDir as string))}
              >
                Show safety copy
              </Button>
            )}
          </div>
        )}
      </Section>

      <Section title="Automatic backup">
        <Toggle
          id="autoBackup"
          labelText="Back up automatically every day"
          labelA="Off"
          labelB="On"
          toggled={status ? status.autoBackup : true}
          disabled={status === null}
          onToggle={(on: boolean) => void switchAuto(on)}
        />
        <p className="tovrin-muted tovrin-data__after">
          While Tovrin is open it writes one backup a day into its data folder and keeps the newest 14. This changes
          right away; you do not need to click Save settings.
        </p>
        <p className="tovrin-data__status">{autoBackupLine(status)}</p>
        <div className="tovrin-actions">
          <Button
            size="md"
            kind="tertiary"
            disabled={status === null}
            onClick={() => status && void openFolder(() => api.openFile(status.autoDir))}
          >
            Open backup folder
          </Button>
        </div>
      </Section>

      <Section
        title="Setup wizard"
        text="Run the first-time setup again to change your business details, logo, bank account and numbering in one go. Existing invoices, clients and backups are not touched, and invoice numbering carries on unless you change the prefix."
      >
        <div className="tovrin-actions">
          <Button
            size="md"
            kind="tertiary"
            disabled={setupAgain.busy}
            onClick={(e: React.MouseEvent) => setupAgain.run(runSetupAgain, { event: e })}
          >
            Run setup again
          </Button>
        </div>
      </Section>

      <Section
        title="Reset all data"
        text="Permanently deletes every invoice, client, payment, your business details, archived PDFs and all backups, then starts Tovrin as if it were new."
      >
        <div className="tovrin-actions">
          <Button size="md" kind="danger--tertiary" disabled={resetOpen} onClick={() => setResetOpen(true)}>
            Reset all data…
          </Button>
        </div>
      </Section>

      <RestoreDialog
        file={file}
        stage={stage}
        staged={staged}
        error={restoreError}
        restarting={restarting}
        onCheck={checkAndRestore}
        onRestart={restartForRestore}
        onClose={closeRestore}
      />
      <ResetDialog
        open={resetOpen}
        text={resetText}
        resetting={resetting}
        onText={setResetText}
        onReset={reset}
        onClose={() => {
          setResetOpen(false);
          setResetText('');
        }}
      />
    </div>
  );
}
