// From an issued invoice to a PDF on disk: issue and archive the first PDF, archive later when
// that failed, and export the archived original or a fresh render, searchable or flattened.

import { api } from '../../../app/api';
import { errorMessage } from '../../../app/bridge';
import { saveDialog } from '../../../app/plugins';
import type { BankAccount, Invoice, InvoiceInput, Settings } from '../../../app/records';
import type { RenderPrefs } from '../../../pdf/model/renderPrefs';
import { renderPrefsText } from '../../../pdf/model/renderPrefs';
import { exportFileName, type ExportMode } from '../../../pdf/export/exportFileName';
import { FlattenCancelled, FlattenError, flattenPdf, type FlattenOptions } from '../../../pdf/export/flattenPdf';
import { flattenPdfOffThread } from '../../../pdf/export/flattenOffThread';
import { unprintableText } from '../../../pdf/audit/unprintable';
import type { RenderOutput } from '../../../pdf/worker/messages';
import { getRenderClient, nextRenderJobId, renderInvoiceRecord } from '../render/renderClient';

export type { ExportMode };
export type ExportSource = 'original' | 'rerender';

export interface ExportRequest {
  invoice: Invoice;
  mode: ExportMode;
  source: ExportSource;
}

export interface ExportResult {
  path: string;
  mode: ExportMode;
  invoice: Invoice;
  identicalToIssued?: boolean;
  archiveError?: string;
}

export interface ArchiveOutcome {
  invoice: Invoice;
  archived: boolean;
  error?: string;
}

export type ExportProgress =
  | { phase: 'rendering' }
  | { phase: 'flattening'; page: number; pages: number }
  | { phase: 'assembling' }
  | { phase: 'saving' };

export type ExportErrorCode = 'RENDER_FAILED' | 'FLATTEN_FAILED' | 'WRITE_FAILED';

export class ExportError extends Error {
  constructor(readonly code: ExportErrorCode, reason: string) {
    super(
      code === 'RENDER_FAILED'
        ? `The PDF could not be rendered: ${reason}`
        : code === 'FLATTEN_FAILED'
          ? `The flattened PDF could not be built: ${reason}`
          : `The file could not be saved: ${reason}`,
    );
    this.name = 'ExportError';
  }
}

/** Whether an error means the user stopped the export (nothing is shown for it). */
export const isExportCancelled = (e: unknown): boolean =>
  e instanceof FlattenCancelled || (e instanceof Error && e.name === 'AbortError') || (typeof DOMException !== 'undefined' && e instanceof DOMException && e.name === 'AbortError');

/** What the pipeline needs of the screen: the current settings and the bank it shows. */
export interface PipelineContext {
  settings: Settings;
  bank?: BankAccount | null;
}

/** The hooks the self-test replaces: the save dialog and the file writer. */
export interface ExportIo {
  chooseSavePath(defaultPath: string): Promise<string | null>;
  writeFile(path: string, bytes: Uint8Array): Promise<string>;
}

export const nativeExportIo: ExportIo = {
  chooseSavePath: (defaultPath) => saveDialog({ defaultPath, filters: [{ name: 'PDF document', extensions: ['pdf'] }] }),
  writeFile: (path, bytes) => api.writeExportFile(path, bytes),
};

const nowIso = () => new Date().toISOString();

/**
 * Renders an issued invoice for its archive or an export, refusing when some of its text cannot be
 * printed: a PDF is never written without text that the invoice holds.
 */
async function renderWhole(invoice: Invoice, ctx: PipelineContext): Promise<RenderOutput> {
  const rendered = await renderInvoiceRecord(invoice, ctx.settings, ctx.bank);
  const unprintable = unprintableText(rendered.issues);
  if (unprintable) throw new Error(`${unprintable}. The PDF would leave these characters out, so it is not written.`);
  return rendered;
}

/**
 * Renders an invoice and archives the PDF. Never rejects: a failure answers `archived` false with
 * its text. The archive time is the core's (read back), so the screen and the database agree.
 */
export async function archiveInvoicePdf(invoice: Invoice, ctx: PipelineContext): Promise<ArchiveOutcome> {
  let rendered: RenderOutput;
  try {
    rendered = await renderWhole(invoice, ctx);
  } catch (e) {
    return { invoice, archived: false, error: `The PDF could not be rendered: ${errorMessage(e)}` };
  }
  return archiveRendered(invoice, rendered);
}

async function archiveRendered(invoice: Invoice, rendered: RenderOutput): Promise<ArchiveOutcome> {
  let sha: string;
  try {
    sha = await api.archivePdf(invoice.id, rendered.bytes, rendered.fingerprint);
  } catch (e) {
    return { invoice, archived: false, error: `The PDF could not be archived: ${errorMessage(e)}` };
  }
  let archivedAt = invoice.archivedAt ?? null;
  let fingerprint = rendered.fingerprint;
  try {
    const status = await api.archiveStatus(invoice.id);
    if (status?.archivedAt) archivedAt = status.archivedAt;
    if (status?.fingerprint) fingerprint = status.fingerprint;
  } catch {
    /* the archive holds the PDF; only the read-back failed */
  }
  return {
    invoice: { ...invoice, archivedPdfSha256: sha, archivedFingerprint: fingerprint, archivedAt: archivedAt ?? nowIso() },
    archived: true,
  };
}

/** Issues an invoice (its failure is the caller's) and archives its first PDF. */
export async function issueAndArchive(input: InvoiceInput, prefs: RenderPrefs, ctx: PipelineContext): Promise<ArchiveOutcome> {
  const invoice = await api.issueInvoice(input, JSON.parse(renderPrefsText(prefs)) as RenderPrefs);
  return archiveInvoicePdf(invoice, ctx);
}

/** The save dialog's default path: the last export folder joined with the name. */
export function defaultExportPath(folder: string, name: string): string {
  if (!folder) return name;
  if (folder.endsWith('/') || folder.endsWith('\\')) return folder + name;
  const sep = folder.includes('\\') && !folder.includes('/') ? '\\' : '/';
  return `${folder}${sep}${name}`;
}

export interface ExportOptions extends PipelineContext {
  signal?: AbortSignal;
  onProgress?: (p: ExportProgress) => void;
  io?: ExportIo;
  /**
   * Told the invoice with its archive fields as soon as this export has archived it: the archive
   * holds it even when the export then fails or its save dialog is cancelled.
   */
  onArchived?: (invoice: Invoice) => void;
  /** Flatten hooks (tests pass their own canvas factory and encoder); with them the flatten runs on the page. */
  flatten?: Pick<FlattenOptions, 'createCanvas' | 'encodeJpeg' | 'yieldToUi'>;
}

function stopIfAborted(signal?: AbortSignal): void {
  if (signal?.aborted) {
    const e = new Error('The export was cancelled');
    e.name = 'AbortError';
    throw e;
  }
}

/** Exports an invoice as a PDF file; nothing when the save dialog is cancelled. */
export async function runExport(request: ExportRequest, options: ExportOptions): Promise<ExportResult | null> {
  const { signal, onProgress } = options;
  const io = options.io ?? nativeExportIo;
  let invoice = request.invoice;
  let bytes: Uint8Array;
  let identicalToIssued: boolean | undefined;
  let archiveError: string | undefined;
  const render = async () => {
    try {
      return await renderWhole(invoice, options);
    } catch (e) {
      throw new ExportError('RENDER_FAILED', errorMessage(e));
    }
  };

  stopIfAborted(signal);
  onProgress?.({ phase: 'rendering' });
  if (request.source === 'rerender') {
    const out = await render();
    bytes = out.bytes;
    if (invoice.archivedPdfSha256 && invoice.archivedFingerprint) identicalToIssued = out.fingerprint === invoice.archivedFingerprint;
  } else if (invoice.archivedPdfSha256) {
    bytes = await api.readArchive(invoice.id);
  } else {
    const out = await render();
    bytes = out.bytes;
    const archived = await archiveRendered(invoice, out);
    if (archived.archived) {
      invoice = archived.invoice;
      options.onArchived?.(invoice);
    } else {
      archiveError = archived.error;
    }
  }

  stopIfAborted(signal);
  if (request.mode === 'flattened') {
    try {
      const onPage = (page: number, count: number) => onProgress?.({ phase: 'flattening', page, pages: count });
      const pages = options.flatten
        ? await flattenPdf(bytes, { ...options.flatten, signal, onPage })
        : await flattenPdfOffThread(bytes, { signal, onPage });
      stopIfAborted(signal);
      onProgress?.({ phase: 'assembling' });
      const assembled = await getRenderClient().assemble({
        id: nextRenderJobId(),
        pages: pages.map((p) => ({ jpeg: p.jpeg, widthPt: p.widthPt, heightPt: p.heightPt })),
        title: invoice.number,
      });
      bytes = assembled.bytes;
    } catch (e) {
      if (e instanceof FlattenError || isExportCancelled(e)) throw e;
      throw new ExportError('FLATTEN_FAILED', errorMessage(e));
    }
    stopIfAborted(signal);
  }

  let folder = '';
  try {
    folder = (await api.getLastExportDir()) ?? '';
  } catch {
    folder = '';
  }
  const name = exportFileName(invoice.number, invoice.clientName, invoice.invoiceDate, request.mode);
  onProgress?.({ phase: 'saving' });
  const chosen = await io.chooseSavePath(defaultExportPath(folder, name));
  if (!chosen) return null;
  let written: string;
  try {
    written = await io.writeFile(chosen, bytes);
  } catch (e) {
    throw new ExportError('WRITE_FAILED', errorMessage(e));
  }
  return {
    path: written || chosen,
    mode: request.mode,
    invoice,
    ...(identicalToIssued !== undefined ? { identicalToIssued } : {}),
    ...(archiveError !== undefined ? { archiveError } : {}),
  };
}
