import { describe, expect, it } from 'vitest';
import type { BackupStatus } from '../../../app/records';
import {
  defaultBackupName,
  defaultBackupPath,
  formatBackupDate,
  formatSize,
  lastRestoreText,
  removeAppStorageKeys,
  resetWordMatches,
  restoreDisabled,
  withZipExtension,
} from './backupText';

describe('backup file names', () => {
  const now = new Date(2026, 2, 1, 9, 5, 59);

  it('names the default file after the local date and minute', () => {
    expect(defaultBackupName(now)).toBe('tovrin-backup-20260301-0905.zip');
  });

  it.each([
    ['', 'tovrin-backup-20260301-0905.zip'],
    ['/home/asha/exports', '/home/asha/exports/tovrin-backup-20260301-0905.zip'],
    ['/home/asha/exports/', '/home/asha/exports/tovrin-backup-20260301-0905.zip'],
    ['C:\\Users\\asha', 'C:\\Users\\asha\\tovrin-backup-20260301-0905.zip'],
    ['C:\\Users\\asha/mixed', 'C:\\Users\\asha/mixed/tovrin-backup-20260301-0905.zip'],
  ])('joins the last export folder %j', (folder, path) => {
    expect(defaultBackupPath(folder, now)).toBe(path);
  });

  it.each([
    ['/b/Backup', '/b/Backup.zip'],
    ['/b/b.ZIP', '/b/b.ZIP'],
    ['/b/b.zip', '/b/b.zip'],
    ['/b/b.zip.bak', '/b/b.zip.bak.zip'],
    ['/b/zip', '/b/zip.zip'],
  ])('gives %j the zip extension once', (chosen, written) => {
    expect(withZipExtension(chosen)).toBe(written);
  });
});

describe('formatSize', () => {
  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1.0 KB'],
    [1536, '1.5 KB'],
    [102297, '99.9 KB'],
    [102359, '100 KB'], // 99.96 KB: rounded once, never "100.0 KB"
    [102400, '100 KB'],
    [1048575, '1024 KB'],
    [1048576, '1.0 MB'],
    [5 * 1024 ** 3, '5.0 GB'],
    [2 * 1024 ** 4, '2.0 TB'],
    [5 * 1024 ** 5, '5120 TB'], // no unit beyond TB
  ])('%d bytes read %j', (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });
});

describe('formatBackupDate', () => {
  it('keeps a text that is no date', () => {
    expect(formatBackupDate('yesterday-ish')).toBe('yesterday-ish');
  });
  it('formats an RFC 3339 time in British English', () => {
    const text = formatBackupDate('2026-03-01T10:15:30+05:30');
    expect(text).toMatch(/^\d{1,2} Mar 2026/);
    expect(text).toMatch(/\d{1,2}:\d{2}/);
  });
});

describe('reset word', () => {
  it.each([
    ['RESET', true],
    [' reset ', true],
    ['Reset\n', true],
    ['RESETX', false],
    ['RE SET', false],
    ['', false],
  ])('%j matches: %s', (typed, ok) => {
    expect(resetWordMatches(typed)).toBe(ok);
  });
});

describe('restore button and status lines', () => {
  const status = (over: Partial<BackupStatus> = {}): BackupStatus => ({
    autoBackup: true,
    autoDir: '/d/backups/auto',
    lastAutoBackup: null,
    autoBackupCount: 0,
    pendingRestore: null,
    lastRestore: null,
    ...over,
  });
  const pending = {
    backupName: 'b.zip',
    backupCreatedAt: '2026-03-01T10:15:30+05:30',
    appVersion: '1.2.0',
    schemaVersion: 12,
    fileCount: 3,
    totalBytes: 2048,
    stagedAt: '2026-03-02T10:15:30+05:30',
  };

  it.each([
    ['before the status loads', null, false, false],
    ['with nothing pending', status(), false, false],
    ['while a file is chosen', status(), true, true],
    ['while a restore is pending', status({ pendingRestore: pending }), false, true],
  ])('is disabled %s: %s', (_label, s, choosing, disabled) => {
    expect(restoreDisabled(s, choosing)).toBe(disabled);
  });

  it('names "a backup" for a restore without a name, and a failed attempt with its message', () => {
    expect(lastRestoreText({ ok: true, at: 'x', backupName: '', message: '', safetyDir: null })).toBe(
      'Last restore: a backup, x.',
    );
    expect(lastRestoreText({ ok: false, at: 'x', backupName: 'b', message: 'Disk full', safetyDir: null })).toBe(
      'The last restore attempt (x) did not go through: Disk full',
    );
  });
});

describe('removeAppStorageKeys', () => {
  it('removes every key beginning "tovrin." and keeps the others', () => {
    const data = new Map([
      ['tovrin.theme', 'g100'],
      ['tovrin.settingsTab', 'data'],
      ['tovrinx', 'kept'],
      ['other', 'kept'],
    ]);
    const storage = {
      get length() {
        return data.size;
      },
      key: (i: number) => [...data.keys()][i] ?? null,
      removeItem: (k: string) => void data.delete(k),
    };
    removeAppStorageKeys(storage);
    expect([...data.keys()]).toEqual(['tovrinx', 'other']);
  });

  it('ignores a storage that throws', () => {
    const storage = {
      get length(): number {
        throw new Error('denied');
      },
      key: () => null,
      removeItem: () => {},
    };
    expect(() => removeAppStorageKeys(storage)).not.toThrow();
  });
});
