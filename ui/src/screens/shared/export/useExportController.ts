// One export at a time for a screen: its progress, error and result, with cancel, retry and
// "export searchable instead". A failure the screen no longer shows (the user has moved on, or
// moves on while it is on screen, or the screen is gone) is told in the frame's notices, which
// stay until dismissed.

import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { errorMessage } from '../../../app/bridge';
import type { BankAccount, Invoice, Settings } from '../../../app/records';
import type { ToastApi } from '../../../app/ToastProvider';
import { FlattenError } from '../../../pdf/export/flattenPdf';
import { exportFailureNotice } from './exportText';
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
  /**
   * Told the invoice as soon as an export has archived it (also when that export then fails or is
   * cancelled): the screen's invoice is archived from then on.
   */
  onInvoice?: (invoice: Invoice) => void;
  /** Whether the screen shows this controller's notices now (by default it does). */
  shown?: boolean;
  /**
   * Where a failure goes that the screen does not show: an error notice that stays until the user
   * dismisses it. With it, an export also outlives its screen: the screen going away (its page
   * left) does not abandon the export, whose failure is then told there. Without it, a failure
   * waits in `error` until the screen shows it, and the screen going away abandons the export.
   */
  lasting?: Pick<ToastApi, 'error'>;
  io?: ExportIo;
  run?: typeof runExport;
}

export function describeExportError(e: unknown): ExportControllerError {
  const flatten = e instanceof FlattenError || (e instanceof ExportError && e.code === 'FLATTEN_FAILED');
  return { message: errorMessage(e), flatten };
}

function tellLasting(lasting: Pick<ToastApi, 'error'>, error: ExportControllerError, request: ExportRequest | null): void {
  const notice = exportFailureNotice(error, request?.invoice.number);
  lasting.error(notice.title, notice.subtitle);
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
  const shown = options.shown ?? true;
  // Whether the screen has gone, and the failure it showed when it went.
  const gone = useRef(false);
  const onScreen = useRef<{ error: ExportControllerError | null; request: ExportRequest | null }>({ error, request });
  onScreen.current = { error, request };

  useEffect(() => {
    gone.current = false;
    return () => {
      gone.current = true;
      const { lasting } = optionsRef.current;
      if (!lasting) {
        abortRef.current?.abort();
        return;
      }
      // The export goes on without its screen; a failure the screen still showed is told.
      const left = onScreen.current;
      if (left.error) tellLasting(lasting, left.error, left.request);
    };
  }, []);

  // A failure on a screen that is not shown, whether it came while the user was elsewhere or the
  // user moved on from it, is told where it stays: a failed export is never left untold.
  useEffect(() => {
    const lasting = optionsRef.current.lasting;
    if (shown || !error || !lasting) return;
    tellLasting(lasting, error, request);
    setError(null);
  }, [shown, error, request]);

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
    // An archive is told even when the export is then abandoned: the invoice is archived all the same.
    const onArchived = (invoice: Invoice) => optionsRef.current.onInvoice?.(invoice);
    return run(req, { settings: o.settings, bank: o.bank, signal: abort.signal, onProgress: (p) => !abort.signal.aborted && setProgress(p), io: o.io, onArchived })
      .then(
        (r) => {
          if (abort.signal.aborted) return true;
          setResult(r);
          return !r?.archiveError;
        },
        (e: unknown) => {
          if (abort.signal.aborted || isExportCancelled(e)) return true;
          const lasting = optionsRef.current.lasting;
          if (gone.current && lasting) tellLasting(lasting, describeExportError(e), req);
          else setError(describeExportError(e));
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
