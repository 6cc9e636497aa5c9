// One export at a time for a screen: its progress, error and result, with cancel, retry and
// "export searchable instead".

import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { errorMessage } from '../../../app/bridge';
import type { BankAccount, Invoice, Settings } from '../../../app/records';
import { FlattenError } from '../../../pdf/export/flattenPdf';
import { ExportError, isExportCancelled, runExport, type ExportIo, type ExportProgress, type ExportRequest, type ExportResult } from './pipeline';

export interface ExportControllerError {
  message: string;
  /** A flatten failure (shown in the flatten modal with its own actions). */
  flatten: boolean;
}

export interface ExportController {
  busy: boolean;
  progress: ExportProgress | null;
  request: ExportRequest | null;
  error: ExportControllerError | null;
  result: ExportResult | null;
  /**
   * Starts an export (ignored while one runs). Answers, once it has ended, whether it left nothing
   * to warn of: saved with its archive, cancelled, or not started; false when it failed, or saved
   * without the archive it tried.
   */
  start(request: ExportRequest): Promise<boolean>;
  cancel(): void;
  retry(): void;
  exportSearchableInstead(): void;
  dismiss(): void;
}

export interface ExportControllerOptions {
  settings: Settings | null;
  bank?: BankAccount | null;
  /** Told the invoice when an export archived it. */
  onInvoice?: (invoice: Invoice) => void;
  io?: ExportIo;
  run?: typeof runExport;
}

export function describeExportError(e: unknown): ExportControllerError {
  const flatten = e instanceof FlattenError || (e instanceof ExportError && e.code === 'FLATTEN_FAILED');
  return { message: errorMessage(e), flatten };
}

export function useExportController(options: ExportControllerOptions): ExportController {
  const [busy, setBusy] = useState(false);
  const [progress, setProgress] = useState<ExportProgress | null>(null);
  const [request, setRequest] = useState<ExportRequest | null>(null);
  const [error, setError] = useState<ExportControllerError | null>(null);
  const [result, setResult] = useState<ExportResult | null>(null);
  const abortRef = useRef<AbortController | null>(null);
  const busyRef = useRef(false);
  const optionsRef = useRef(options);
  optionsRef.current = options;

  useEffect(() => () => abortRef.current?.abort(), []);

  const start = useCallback((req: ExportRequest): Promise<boolean> => {
    if (busyRef.current) return Promise.resolve(true);
    const o = optionsRef.current;
    if (!o.settings) return Promise.resolve(true);
    busyRef.current = true;
    const abort = new AbortController();
    abortRef.current = abort;
    setBusy(true);
    setRequest(req);
    setError(null);
    setResult(null);
    setProgress({ phase: 'rendering' });
    const run = o.run ?? runExport;
    return run(req, { settings: o.settings, bank: o.bank, signal: abort.signal, onProgress: (p) => !abort.signal.aborted && setProgress(p), io: o.io })
      .then(
        (r) => {
          if (abort.signal.aborted) return true;
          setResult(r);
          if (r && r.invoice !== req.invoice) optionsRef.current.onInvoice?.(r.invoice);
          return !r?.archiveError;
        },
        (e: unknown) => {
          if (abort.signal.aborted || isExportCancelled(e)) return true;
          setError(describeExportError(e));
          return false;
        },
      )
      .finally(() => {
        if (abortRef.current !== abort) return;
        abortRef.current = null;
        busyRef.current = false;
        setBusy(false);
        setProgress(null);
      });
  }, []);

  // The running export is abandoned at once: its late outcome is dropped.
  const cancel = useCallback(() => {
    const abort = abortRef.current;
    if (!abort) return;
    abort.abort();
    abortRef.current = null;
    busyRef.current = false;
    setBusy(false);
    setProgress(null);
  }, []);

  const retry = useCallback(() => {
    if (request) void start(request);
  }, [request, start]);

  const exportSearchableInstead = useCallback(() => {
    if (request) void start({ ...request, mode: 'searchable' });
  }, [request, start]);

  const dismiss = useCallback(() => {
    setError(null);
    setResult(null);
  }, []);

  // The same object while nothing changed, so that a screen can keep its export notices as drawn.
  return useMemo(
    () => ({ busy, progress, request, error, result, start, cancel, retry, exportSearchableInstead, dismiss }),
    [busy, progress, request, error, result, start, cancel, retry, exportSearchableInstead, dismiss],
  );
}
