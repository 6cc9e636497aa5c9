// Flattens a PDF away from the page's thread: pdf.js reads the document and draws every page into
// an OffscreenCanvas here, and the page image is encoded as JPEG here too, so that a 300 DPI page
// (seconds of drawing on a busy machine) never holds the window. The page only receives the
// JPEG bytes. One job at a time: the page keeps this worker for its next flatten, so that pdf.js
// is fetched, parsed and compiled once, and ends the worker to cancel.

import type { FlattenJob, FlattenReply } from './flattenMessages';
import { SAFE_OPEN_OPTIONS } from '../viewer/pdfOpenOptions';

interface WorkerScope {
  postMessage(message: FlattenReply, transfer?: Transferable[]): void;
  onmessage: ((event: MessageEvent<FlattenJob>) => void) | null;
}

const scope = self as unknown as WorkerScope;

/** pdf.js's canvases for its own intermediate drawings: there is no document to make them in. */
class OffscreenCanvasFactory {
  create(width: number, height: number) {
    if (width <= 0 || height <= 0) throw new Error('Invalid canvas size');
    const canvas = new OffscreenCanvas(width, height);
    return { canvas, context: canvas.getContext('2d', { willReadFrequently: true }) };
  }

  reset(target: { canvas: OffscreenCanvas | null }, width: number, height: number) {
    if (!target.canvas) throw new Error('Canvas is not specified');
    if (width <= 0 || height <= 0) throw new Error('Invalid canvas size');
    target.canvas.width = width;
    target.canvas.height = height;
  }

  destroy(target: { canvas: OffscreenCanvas | null; context: unknown }) {
    if (!target.canvas) throw new Error('Canvas is not specified');
    target.canvas.width = 0;
    target.canvas.height = 0;
    target.canvas = null;
    target.context = null;
  }
}

async function importPdfJs() {
  // The parser runs in this worker too (pdf.js's "main-thread" worker, which here is this one).
  const [pdfjs, parser] = await Promise.all([import('pdfjs-dist'), import('pdfjs-dist/build/pdf.worker.min.mjs')]);
  (globalThis as { pdfjsWorker?: unknown }).pdfjsWorker = parser;
  return pdfjs;
}

let pdfJs: ReturnType<typeof importPdfJs> | undefined;
const loadPdfJs = () => (pdfJs ??= importPdfJs());

async function flatten({ bytes, scale, quality }: FlattenJob): Promise<void> {
  const pdfjs = await loadPdfJs();
  const doc = await pdfjs.getDocument({ data: bytes, ...SAFE_OPEN_OPTIONS, CanvasFactory: OffscreenCanvasFactory, isOffscreenCanvasSupported: true }).promise;
  try {
    const pages = doc.numPages;
    for (let n = 1; n <= pages; n += 1) {
      scope.postMessage({ type: 'page', page: n, pages });
      const page = await doc.getPage(n);
      const size = page.getViewport({ scale: 1 });
      const viewport = page.getViewport({ scale });
      const w = Math.ceil(viewport.width);
      const h = Math.ceil(viewport.height);
      let canvas: OffscreenCanvas | null = new OffscreenCanvas(w, h);
      try {
        const ctx = canvas.getContext('2d');
        if (!ctx) throw new Error('the canvas has no 2D context');
        ctx.fillStyle = '#ffffff';
        ctx.fillRect(0, 0, w, h);
        const t0 = performance.now();
        await page.render({ canvasContext: ctx as unknown as CanvasRenderingContext2D, viewport, intent: 'print', background: '#ffffff' }).promise;
        const t1 = performance.now();
        const blob = await canvas.convertToBlob({ type: 'image/jpeg', quality });
        const jpeg = new Uint8Array(await blob.arrayBuffer());
        if (jpeg.length < 4) throw new Error('the JPEG encoder returned no data');
        scope.postMessage({
          type: 'flattened',
          page: {
            jpeg, widthPt: size.width, heightPt: size.height, pixelWidth: w, pixelHeight: h,
            renderMs: Math.round(t1 - t0), encodeMs: Math.round(performance.now() - t1),
          },
        }, [jpeg.buffer]);
      } finally {
        canvas.width = 0;
        canvas.height = 0;
        canvas = null;
        page.cleanup();
      }
    }
  } finally {
    await doc.destroy();
  }
  // Only now: the page may hand this worker its next job as soon as it reads this.
  scope.postMessage({ type: 'done' });
}

// pdf.js's parser listens on this worker's messages as well; it ignores those not addressed to it.
scope.onmessage = (event) => {
  flatten(event.data).catch((e: unknown) => scope.postMessage({ type: 'error', message: (e instanceof Error ? e.message : String(e)) || 'the flatten failed' }));
};
