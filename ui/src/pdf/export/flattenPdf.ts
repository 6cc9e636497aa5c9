// Flattening on the page's own thread: every page of a PDF drawn at 300 DPI onto a white canvas
// and encoded as JPEG, yielding to the page between pages. The app flattens in a worker
// (flattenOffThread.ts) and comes here only where the view cannot draw in one.

import { cancelPageRender, closePdf, openPdf, pageSizePt, renderPageToCanvas, type PdfDoc } from '../viewer/pdfDocument';
import { JPEG_QUALITY, type FlattenCanvas } from './canvasJpeg';
import type { FlattenedPage } from './flattenMessages';

export const FLATTEN_DPI = 300;
export const FLATTEN_SCALE = FLATTEN_DPI / 72;

export type { FlattenedPage };

export class FlattenError extends Error {
  readonly code = 'FLATTEN_FAILED';
  constructor(reason: string, page?: number) {
    super(page === undefined ? `Could not flatten the PDF: ${reason}` : `Could not flatten page ${page}: ${reason}`);
    this.name = 'FlattenError';
  }
}

export class FlattenCancelled extends Error {
  constructor() {
    super('The flatten was cancelled');
    this.name = 'FlattenCancelled';
  }
}

export interface FlattenOptions {
  signal?: AbortSignal;
  onPage?: (page: number, pages: number) => void;
  createCanvas?: (width: number, height: number) => FlattenCanvas;
  encodeJpeg?: (canvas: FlattenCanvas, quality: number) => Promise<Uint8Array>;
  yieldToUi?: () => Promise<void>;
  /** An open document to use instead of opening the bytes (it is not closed here). */
  doc?: PdfDoc;
}

export function createPageCanvas(width: number, height: number): FlattenCanvas {
  if (typeof document !== 'undefined') {
    const c = document.createElement('canvas');
    c.width = width;
    c.height = height;
    return c;
  }
  return new OffscreenCanvas(width, height);
}

/** The next animation frame followed by a zero delay, or 50 ms, whichever comes first. */
export function yieldToUi(): Promise<void> {
  return new Promise((resolve) => {
    let done = false;
    const finish = () => {
      if (!done) {
        done = true;
        resolve();
      }
    };
    setTimeout(finish, 50);
    if (typeof requestAnimationFrame === 'function') requestAnimationFrame(() => setTimeout(finish, 0));
  });
}

const reasonOf = (e: unknown) => (e instanceof Error ? e.message : String(e));
const now = () => performance.now();

function releaseCanvas(canvas: FlattenCanvas): void {
  canvas.width = 0;
  canvas.height = 0;
}

export async function flattenPdf(bytes: Uint8Array, options: FlattenOptions = {}): Promise<FlattenedPage[]> {
  const { signal } = options;
  const makeCanvas = options.createCanvas ?? createPageCanvas;
  const encode = options.encodeJpeg ?? (await import('./workerJpegEncoder')).encodeJpegOffThread;
  const pause = options.yieldToUi ?? yieldToUi;
  const aborted = () => signal?.aborted === true;
  if (aborted()) throw new FlattenCancelled();
  let doc: PdfDoc | undefined = options.doc;
  const own = !doc;
  try {
    if (!doc) {
      try {
        doc = await openPdf(bytes);
      } catch (e) {
        throw new FlattenError(reasonOf(e));
      }
    }
    const count = doc.numPages;
    if (count < 1) throw new FlattenError('the PDF has no pages');
    const out: FlattenedPage[] = [];
    for (let n = 1; n <= count; n += 1) {
      if (aborted()) throw new FlattenCancelled();
      options.onPage?.(n, count);
      let canvas: FlattenCanvas | null = null;
      let page: Awaited<ReturnType<PdfDoc['getPage']>> | null = null;
      try {
        page = await doc.getPage(n);
        const size = pageSizePt(page);
        const w = Math.ceil(size.width * FLATTEN_SCALE);
        const h = Math.ceil(size.height * FLATTEN_SCALE);
        canvas = makeCanvas(w, h);
        const ctx = canvas.getContext('2d') as CanvasRenderingContext2D | null;
        if (!ctx) throw new Error('the canvas has no 2D context');
        ctx.fillStyle = '#ffffff';
        ctx.fillRect(0, 0, w, h);
        const t0 = now();
        const key = {};
        // Drawn with the display intent: the viewer then draws in slices of about 15 ms between
        // animation frames, so the page stays responsive (with the print intent a whole 300 DPI
        // page is one long task). Invoice PDFs carry no annotations or form fields, the only
        // things the two intents draw differently.
        const drawing = renderPageToCanvas(page, canvas, FLATTEN_SCALE, key, 'display', '#ffffff');
        const stop = () => cancelPageRender(key);
        signal?.addEventListener('abort', stop, { once: true });
        try {
          await drawing;
        } finally {
          signal?.removeEventListener('abort', stop);
        }
        if (aborted()) throw new FlattenCancelled();
        const renderMs = now() - t0;
        await pause();
        const t1 = now();
        const jpeg = await encode(canvas, JPEG_QUALITY);
        out.push({
          jpeg, widthPt: size.width, heightPt: size.height, pixelWidth: w, pixelHeight: h,
          renderMs: Math.round(renderMs), encodeMs: Math.round(now() - t1),
        });
      } catch (e) {
        if (aborted() || e instanceof FlattenCancelled) throw new FlattenCancelled();
        if (e instanceof FlattenError) throw e;
        throw new FlattenError(reasonOf(e), n);
      } finally {
        if (canvas) releaseCanvas(canvas);
        page?.cleanup();
      }
      await pause();
    }
    return out;
  } finally {
    if (own) await closePdf(doc);
  }
}
