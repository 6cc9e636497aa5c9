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

describe('the invoice an export archived is told to the screen', () => {
  // The archive had failed; the export archives on its way to the file.
  const archived = { ...invoice, archivedPdfSha256: 'ab12' };
  it.each<[string, () => Promise<ExportResult | null>]>([
    ['saved', async () => saved({ invoice: archived })],
    ['its write then refused', () => Promise.reject(new ExportError('WRITE_FAILED', 'No space left on device'))],
    ['its save dialog then cancelled', async () => null],
  ])('%s', async (_how, ending) => {
    const run = (async (_req, options) => {
      options.onArchived?.(archived);
      return ending();
    }) as typeof runExport;
    const told: unknown[] = [];
    const { result } = renderHook(() => useExportController({ settings: {} as Settings, run, onInvoice: (i) => told.push(i) }));
    await act(async () => {
      await result.current.start({ invoice: { ...invoice, archivedPdfSha256: null }, mode: 'searchable', source: 'original' });
    });
    expect(told).toEqual([archived]);
  });
});

describe('a failed export is told after the screen has moved on, until dismissed', () => {
  const refused = () => Promise.reject(new ExportError('WRITE_FAILED', 'Permission denied'));
  const told = { title: 'The PDF was not exported', subtitle: `Invoice ${invoice.number}: The file could not be saved: Permission denied` };

  function controller(run: () => Promise<ExportResult | null>) {
    const notices: Array<{ title: string; subtitle?: string }> = [];
    const lasting = { error: (title: string, subtitle?: string) => notices.push({ title, subtitle }) };
    const hook = renderHook(({ shown }) => useExportController({ settings: {} as Settings, run: run as unknown as typeof runExport, shown, lasting }), {
      initialProps: { shown: true },
    });
    return { ...hook, notices };
  }
  const start = (c: ReturnType<typeof controller>) => c.result.current.start({ invoice, mode: 'searchable', source: 'original' });

  it('shown on the screen while it stays; told in a lasting notice once the screen is left', async () => {
    const c = controller(refused);
    await act(async () => void (await start(c)));
    expect(c.result.current.error?.message).toBe('The file could not be saved: Permission denied');
    expect(c.notices).toEqual([]);
    c.rerender({ shown: false });
    expect(c.notices).toEqual([told]);
    expect(c.result.current.error).toBeNull();
    c.rerender({ shown: true });
    expect(c.notices).toHaveLength(1);
  });

  it('ending after the screen was left (new form before the save dialog opened): told in a lasting notice', async () => {
    let fail!: (e: unknown) => void;
    const c = controller(() => new Promise((_resolve, reject) => (fail = reject)));
    let ended!: Promise<boolean>;
    act(() => void (ended = start(c)));
    c.rerender({ shown: false });
    await act(async () => {
      fail(new ExportError('WRITE_FAILED', 'Permission denied'));
      await ended;
    });
    expect(c.notices).toEqual([told]);
  });

  it('a flatten failure is told with its own sentence', async () => {
    const c = controller(() => Promise.reject(new ExportError('FLATTEN_FAILED', 'out of memory')));
    await act(async () => void (await c.result.current.start({ invoice, mode: 'flattened', source: 'original' })));
    c.rerender({ shown: false });
    expect(c.notices).toEqual([{
      title: 'The flattened PDF could not be made',
      subtitle: `Invoice ${invoice.number}: The flattened PDF could not be built: out of memory Nothing was saved, and the resolution was not lowered.`,
    }]);
  });

  it.each<[string, () => Promise<ExportResult | null>, boolean]>([
    ['a failure the user dismissed', refused, true],
    ['a save dialog cancelled', async () => null, false],
    ['a saved export', async () => saved(), false],
  ])('%s: nothing more is told', async (_how, run, dismiss) => {
    const c = controller(run);
    await act(async () => void (await start(c)));
    if (dismiss) act(() => c.result.current.dismiss());
    c.rerender({ shown: false });
    expect(c.notices).toEqual([]);
  });
});

describe('an export outlives its screen when the screen has a lasting notice', () => {
  const failure = new ExportError('WRITE_FAILED', 'Read-only file system');
  const told = { title: 'The PDF was not exported', subtitle: `Invoice ${invoice.number}: The file could not be saved: Read-only file system` };

  /** A controller whose run waits for the test; what it told and the signal it ran with. */
  function held(lastingToo: boolean) {
    let end!: { resolve: (r: ExportResult | null) => void; reject: (e: unknown) => void };
    let signal: AbortSignal | undefined;
    const run = ((_req, options) => {
      signal = options.signal;
      return new Promise<ExportResult | null>((resolve, reject) => (end = { resolve, reject }));
    }) as typeof runExport;
    const notices: Array<{ title: string; subtitle?: string }> = [];
    const lasting = lastingToo ? { error: (title: string, subtitle?: string) => notices.push({ title, subtitle }) } : undefined;
    const hook = renderHook(() => useExportController({ settings: {} as Settings, run, lasting }));
    let ended!: Promise<boolean>;
    act(() => void (ended = hook.result.current.start({ invoice, mode: 'searchable', source: 'original' })));
    return { ...hook, notices, end: () => end, signal: () => signal, ended: () => ended };
  }

  it('its page left while the file is written, the write then refused: told in a lasting notice', async () => {
    const c = held(true);
    c.unmount();
    expect(c.signal()?.aborted).toBe(false);
    await act(async () => {
      c.end().reject(failure);
      expect(await c.ended()).toBe(false);
    });
    expect(c.notices).toEqual([told]);
  });

  it.each<[string, () => ExportResult | null]>([
    ['saved', () => saved()],
    ['its save dialog cancelled', () => null],
  ])('its page left, the export then %s: nothing is told', async (_how, outcome) => {
    const c = held(true);
    c.unmount();
    await act(async () => {
      c.end().resolve(outcome());
      expect(await c.ended()).toBe(true);
    });
    expect(c.notices).toEqual([]);
  });

  it('its page left with the failure on it, not dismissed: told in a lasting notice', async () => {
    const c = held(true);
    await act(async () => {
      c.end().reject(failure);
      await c.ended();
    });
    expect(c.result.current.error?.message).toBe('The file could not be saved: Read-only file system');
    expect(c.notices).toEqual([]);
    c.unmount();
    expect(c.notices).toEqual([told]);
  });

  it('without a lasting notice, leaving the page abandons the export and tells nothing', async () => {
    const c = held(false);
    c.unmount();
    expect(c.signal()?.aborted).toBe(true);
    await act(async () => {
      c.end().reject(failure);
      expect(await c.ended()).toBe(true);
    });
  });
});
