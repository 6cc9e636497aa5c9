// @vitest-environment jsdom
// How an export ended, as the screen that started it is answered: whether it left nothing to warn
// of (what the editor's held Ctrl+N or header link waits for before it replaces the issued view).
import { act, renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import type { Settings } from '../../../src/app/records';
import { FlattenCancelled } from '../../../src/pdf/export/flattenPdf';
import { ExportError, type ExportResult, type runExport } from '../../../src/screens/shared/export/pipeline';
import { useExportController } from '../../../src/screens/shared/export/useExportController';
import { INVOICES } from '../../invoices/fixtures';

const invoice = INVOICES[0];
const saved = (extra: Partial<ExportResult> = {}): ExportResult => ({ path: '/out/1.pdf', mode: 'searchable', invoice, ...extra });

describe('an export answers whether it left nothing to warn of', () => {
  // [how it ends, the run, answer, error shown]
  const CASES: Array<[string, () => Promise<ExportResult | null>, boolean, string | null]> = [
    ['saved', async () => saved(), true, null],
    ['its save dialog cancelled', async () => null, true, null],
    ['its flatten cancelled', () => Promise.reject(new FlattenCancelled()), true, null],
    ['the file not written', () => Promise.reject(new ExportError('WRITE_FAILED', 'Permission denied')), false, 'The file could not be saved: Permission denied'],
    ['saved, its archive failing', async () => saved({ archiveError: 'The PDF could not be archived: disk full' }), false, null],
  ];
  it.each(CASES)('%s', async (_how, outcome, clean, error) => {
    const run = (() => outcome()) as unknown as typeof runExport;
    const { result } = renderHook(() => useExportController({ settings: {} as Settings, run }));
    let answer: boolean | undefined;
    await act(async () => {
      answer = await result.current.start({ invoice, mode: 'searchable', source: 'original' });
    });
    expect(answer).toBe(clean);
    expect(result.current.error?.message ?? null).toBe(error);
    expect(result.current.busy).toBe(false);
  });
});
