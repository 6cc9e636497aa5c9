// The PDF viewer and rasteriser behind the preview, the flatten and the diagnostics: open PDF
// bytes, draw a page into a canvas, cancel a drawing. Archived PDFs may come from a restored
// backup, so every document is opened with evaluation of its content switched off, and embedded
// fonts are drawn as outlines rather than installed as page fonts.

import type { PDFDocumentProxy, PDFPageProxy, PDFWorker, RenderTask } from 'pdfjs-dist';
import { SAFE_OPEN_OPTIONS } from './pdfOpenOptions';

export type PdfDoc = PDFDocumentProxy;
export type PdfPage = PDFPageProxy;

type PdfJs = typeof import('pdfjs-dist');

// The viewer's code is large and no screen needs it for its first paint: it is loaded on the
// first use, or earlier by `loadPdfViewer` as the page starts.
let loading: Promise<PdfJs> | null = null;
let sharedWorker: PDFWorker | null = null;

async function loadPdfJs(): Promise<PdfJs> {
  if (!loading) {
    loading = Promise.all([import('pdfjs-dist'), import('pdfjs-dist/build/pdf.worker.min.mjs?url')]).then(([pdfjs, worker]) => {
      if (!pdfjs.GlobalWorkerOptions.workerSrc) pdfjs.GlobalWorkerOptions.workerSrc = worker.default;
      return pdfjs;
    });
    loading.catch(() => {
      loading = null;
    });
  }
  return loading;
}

/**
 * One viewer worker for the page: without it every opened document would start (and load) a
 * worker of its own, which costs more than drawing a page.
 */
function viewerWorker(pdfjs: PdfJs): PDFWorker {
  if (!sharedWorker || sharedWorker.destroyed) sharedWorker = new pdfjs.PDFWorker();
  return sharedWorker;
}

/** Loads the viewer and starts its worker ahead of the first document; failures wait for that. */
export function loadPdfViewer(): void {
  loadPdfJs()
    .then((pdfjs) => {
      if (typeof Worker !== 'undefined') viewerWorker(pdfjs);
    })
    .catch(() => undefined);
}

/** Opens a copy of the bytes, so the caller's bytes stay usable. */
export async function openPdf(bytes: Uint8Array): Promise<PdfDoc> {
  const pdfjs = await loadPdfJs();
  const task = pdfjs.getDocument({ data: bytes.slice(), worker: viewerWorker(pdfjs), ...SAFE_OPEN_OPTIONS });
  return task.promise;
}

export async function closePdf(doc: PdfDoc | null | undefined): Promise<void> {
  if (!doc) return;
  try {
    await doc.destroy();
  } catch {
    /* already closed */
  }
}

const running = new Map<unknown, RenderTask>();

export function cancelPageRender(key: unknown): void {
  const task = running.get(key);
  if (task) {
    running.delete(key);
    task.cancel();
  }
}

export const isRenderCancelled = (e: unknown): boolean =>
  e instanceof Error && (e.name === 'RenderingCancelledException' || /cancell?ed/i.test(e.message));

/**
 * Draws a page at a scale into a canvas sized to the page's viewport (each side rounded up). A
 * drawing still running for the same key (by default the canvas) is cancelled first.
 */
export async function renderPageToCanvas(
  page: PdfPage,
  canvas: HTMLCanvasElement | OffscreenCanvas,
  scale: number,
  key: unknown = canvas,
  intent: 'display' | 'print' = 'display',
  background?: string,
): Promise<void> {
  cancelPageRender(key);
  const viewport = page.getViewport({ scale });
  canvas.width = Math.ceil(viewport.width);
  canvas.height = Math.ceil(viewport.height);
  const ctx = canvas.getContext('2d') as CanvasRenderingContext2D | null;
  if (!ctx) throw new Error('the canvas has no 2D context');
  const task = page.render({ canvasContext: ctx, viewport, intent, ...(background ? { background } : {}) });
  running.set(key, task);
  try {
    await task.promise;
  } finally {
    if (running.get(key) === task) running.delete(key);
  }
}

/** The page's size in points (its viewport at scale 1). */
export function pageSizePt(page: PdfPage): { width: number; height: number } {
  const v = page.getViewport({ scale: 1 });
  return { width: v.width, height: v.height };
}

/** The text of a page, its items joined by spaces. */
export async function pageText(page: PdfPage): Promise<string> {
  const content = await page.getTextContent();
  return content.items.map((it) => ('str' in it ? it.str : '')).join(' ');
}
