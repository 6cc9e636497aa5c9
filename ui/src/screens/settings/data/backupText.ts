// The Data tab's texts and rules: file names, sizes, dates and the reset word.
import { joinExportPath } from '../../../invoice/helpers';
import type { BackupStatus, LastRestore, PendingRestore } from '../../../app/records';

export const BACKUP_FILTERS = [{ name: 'Tovrin backup', extensions: ['zip'] }];

const two = (n: number) => String(n).padStart(2, '0');

/** "tovrin-backup-20260301-1015.zip" for the local time `now`. */
export function defaultBackupName(now: Date): string {
  const date = `${String(now.getFullYear()).padStart(4, '0')}${two(now.getMonth() + 1)}${two(now.getDate())}`;
  return `tovrin-backup-${date}-${two(now.getHours())}${two(now.getMinutes())}.zip`;
}

export const defaultBackupPath = (lastExportDir: string, now: Date): string =>
  joinExportPath(lastExportDir, defaultBackupName(now));

export const hasZipExtension = (path: string): boolean => path.toLowerCase().endsWith('.zip');

/** The chosen path with ".zip" appended unless it already ends so, in any letter case. */
export const withZipExtension = (path: string): string => (hasZipExtension(path) ? path : `${path}.zip`);

const UNITS = ['KB', 'MB', 'GB', 'TB'];

/**
 * Bytes for people: "1023 B", "1.0 KB", "100 KB". The value is rounded once, to what is shown,
 * so that 99.96 KB reads "100 KB" and never "100.0 KB".
 */
export function formatSize(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes < 1024) return `${bytes} B`;
  let value = bytes / 1024;
  let unit = 0;
  while (value >= 1024 && unit < UNITS.length - 1) {
    value /= 1024;
    unit += 1;
  }
  const tenths = Math.round(value * 10) / 10;
  const shown = tenths < 100 ? tenths.toFixed(1) : String(Math.round(value));
  return `${shown} ${UNITS[unit]}`;
}

const dateFormat = new Intl.DateTimeFormat('en-GB', {
  day: 'numeric',
  month: 'short',
  year: 'numeric',
  hour: 'numeric',
  minute: '2-digit',
});

/** A stored time for people; a text that is no date is shown as it is. */
export function formatBackupDate(text: string): string {
  const t = Date.parse(text);
  return Number.isNaN(t) ? text : dateFormat.format(new Date(t));
}

export const RESET_WORD = 'RESET';

export const resetWordMatches = (typed: string): boolean => typed.trim().toUpperCase() === RESET_WORD;

/** "Restore from backup…" waits while a file is being chosen or a restore is pending. */
export const restoreDisabled = (status: BackupStatus | null, choosing: boolean): boolean =>
  choosing || Boolean(status?.pendingRestore);

export const pendingRestoreText = (p: PendingRestore): string =>
  `${p.backupName} (${p.fileCount} files, ${formatSize(p.totalBytes)}) has been checked. Restart Tovrin to switch to it; your current data is kept in a safety copy.`;

export function lastRestoreText(l: LastRestore): string {
  if (l.ok) return `Last restore: ${l.backupName || 'a backup'}, ${formatBackupDate(l.at)}.`;
  return `The last restore attempt (${formatBackupDate(l.at)}) did not go through: ${l.message}`;
}

export function autoBackupLine(status: BackupStatus | null): string {
  if (!status) return 'Loading…';
  if (status.lastAutoBackup) {
    return `Last automatic backup: ${formatBackupDate(status.lastAutoBackup)} (${status.autoBackupCount} kept).`;
  }
  return 'No automatic backup yet.';
}

export const stagedSummary = (p: PendingRestore): string =>
  ` passed every check: ${p.fileCount} files, ${formatSize(p.totalBytes)}, made ${formatBackupDate(p.backupCreatedAt)}.`;

export const backupSavedText = (fileCount: number, totalBytes: number, path: string): string =>
  `${fileCount} files, ${formatSize(totalBytes)}: ${path}`;

/** Removes every local-storage key of the application ("tovrin." and more); failures ignored. */
export function removeAppStorageKeys(storage: Pick<Storage, 'length' | 'key' | 'removeItem'> | null | undefined): void {
  if (!storage) return;
  try {
    const keys: string[] = [];
    for (let i = 0; i < storage.length; i++) {
      const k = storage.key(i);
      if (k !== null && k.startsWith('tovrin.')) keys.push(k);
    }
    for (const k of keys) {
      try {
        storage.removeItem(k);
      } catch {
        /* a key that cannot go stays */
      }
    }
  } catch {
    /* storage not readable */
  }
}
