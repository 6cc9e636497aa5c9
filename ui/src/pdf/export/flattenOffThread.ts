// The flatten as the app runs it: in a worker of its own (flattenPages.worker.ts), so that the
// page's thread only receives the finished JPEG pages and the window stays live however busy the
// machine is. The worker is kept for the next flatten: starting one carries pdf.js (1.6 MB of
// script) through the view's message channels and the page's thread and parses and compiles it
// again, which on a loaded machine competes with the window at every export. Where the view
// cannot draw in a worker (no workers or no OffscreenCanvas, or the worker fails), the flatten
// runs on the page as before (flattenPdf), which also gives a broken PDF its usual error.

import { FLATTEN_SCALE, FlattenCancelled, flattenPdf, type FlattenOptions } from './flattenPdf';
import type { FlattenedPage, FlattenJob, FlattenReply } from './flattenMessages';
import { JPEG_QUALITY } from './canvasJpeg';

export type OffThreadOptions = Pick<FlattenOptions, 'signal' | 'onPage'>;

/** Set once a worker failed before any page ever came out of one: the view cannot do it. */
let unusable = false;
let everWorked = false;

function canUseWorker(): boolean {
  return !unusable && typeof Worker !== 'undefined' && typeof OffscreenCanvas !== 'undefined';
}

class WorkerFailed extends Error {}

/** The worker of the last flatten that ended well, waiting for the next one. */
let kept: Worker | null = null;

/** The kept worker, or a new one while there is none (or it is busy with another flatten). */
function takeWorker(): Worker {
  const worker = kept;
  kept = null;
  return worker ?? new Worker(new URL('./flattenPages.worker.ts', import.meta.url), { type: 'module', name: 'tovrin-flatten' });
}

/** A worker whose flatten ended well is kept for the next one; a second one is ended. */
function releaseWorker(worker: Worker): void {
  worker.onmessage = null;
  if (kept) {
    worker.terminate();
    return;
  }
  kept = worker;
  // A kept worker that fails while it waits is dropped, so that no flatten is sent to it.
  worker.onerror = (event) => {
    event.preventDefault();
    worker.terminate();
    if (kept === worker) kept = null;
  };
}

function flattenInWorker(bytes: Uint8Array, options: OffThreadOptions): Promise<FlattenedPage[]> {
  const { signal } = options;
  return new Promise<FlattenedPage[]>((resolve, reject) => {
    let worker: Worker;
    try {
      worker = takeWorker();
    } catch (e) {
      reject(new WorkerFailed(e instanceof Error ? e.message : String(e)));
      return;
    }
    const pages: FlattenedPage[] = [];
    // A cancelled or failed flatten ends its worker: what it was doing is of no more use.
    const end = (settle: () => void, keep = false) => {
      if (keep) releaseWorker(worker);
      else worker.terminate();
      signal?.removeEventListener('abort', onAbort);
      settle();
    };
    const onAbort = () => end(() => reject(new FlattenCancelled()));
    signal?.addEventListener('abort', onAbort, { once: true });
    worker.onmessage = (event: MessageEvent<FlattenReply>) => {
      const m = event.data;
      if (m.type === 'page') options.onPage?.(m.page, m.pages);
      else if (m.type === 'flattened') {
        everWorked = true;
        pages.push(m.page);
      } else if (m.type === 'done') end(() => resolve(pages), true);
      else if (m.type === 'error') end(() => reject(new WorkerFailed(m.message)));
      // Anything else is not the flatten's: pdf.js's parser, loaded into the worker, announces
      // itself to whoever started the worker.
    };
    worker.onerror = (event) => {
      event.preventDefault();
      end(() => reject(new WorkerFailed(event.message || 'the flatten worker stopped')));
    };
    const job: FlattenJob = { bytes: bytes.slice(), scale: FLATTEN_SCALE, quality: JPEG_QUALITY };
    worker.postMessage(job, [job.bytes.buffer]);
  });
}

/** Flattened pages of a PDF (as flattenPdf), drawn and encoded off the page's thread when it can. */
export async function flattenPdfOffThread(bytes: Uint8Array, options: OffThreadOptions = {}): Promise<FlattenedPage[]> {
  if (options.signal?.aborted) throw new FlattenCancelled();
  if (canUseWorker()) {
    try {
      return await flattenInWorker(bytes, options);
    } catch (e) {
      if (!(e instanceof WorkerFailed)) throw e;
      if (!everWorked) unusable = true;
      console.warn(`The flatten worker failed (${e.message}); flattening on the page instead`);
    }
  }
  return flattenPdf(bytes, options);
}
