// A JPEG encoder that works in a worker, so that encoding a 300 DPI page (a second or more in
// some browser views) does not stall the page. Where the view has no workers, no OffscreenCanvas
// or no ImageBitmap, or the worker fails, it encodes on the page instead.

import { encodeJpeg, type FlattenCanvas } from './canvasJpeg';

type Encoder = (canvas: FlattenCanvas, quality: number) => Promise<Uint8Array>;

let worker: Worker | null = null;
let broken = false;
let nextId = 0;
const waiting = new Map<number, { resolve: (b: Uint8Array) => void; reject: (e: Error) => void }>();

function failAll(message: string): void {
  broken = true;
  worker?.terminate();
  worker = null;
  for (const w of waiting.values()) w.reject(new Error(message));
  waiting.clear();
}

function encoderWorker(): Worker | null {
  if (broken) return null;
  if (worker) return worker;
  if (typeof Worker === 'undefined' || typeof OffscreenCanvas === 'undefined' || typeof createImageBitmap !== 'function') {
    broken = true;
    return null;
  }
  try {
    worker = new Worker(new URL('./jpegEncode.worker.ts', import.meta.url), { type: 'module', name: 'tovrin-jpeg' });
  } catch {
    broken = true;
    return null;
  }
  worker.onmessage = (event: MessageEvent<{ id: number; bytes?: Uint8Array; error?: string }>) => {
    const w = waiting.get(event.data.id);
    if (!w) return;
    waiting.delete(event.data.id);
    if (event.data.bytes) w.resolve(event.data.bytes);
    else w.reject(new Error(event.data.error ?? 'the JPEG encoder returned no data'));
  };
  worker.onerror = (event) => {
    event.preventDefault();
    failAll(event.message || 'the JPEG worker stopped');
  };
  return worker;
}

async function encodeInWorker(w: Worker, canvas: FlattenCanvas, quality: number): Promise<Uint8Array> {
  const bitmap = await createImageBitmap(canvas);
  nextId += 1;
  const id = nextId;
  const bytes = await new Promise<Uint8Array>((resolve, reject) => {
    waiting.set(id, { resolve, reject });
    w.postMessage({ id, bitmap, quality }, [bitmap]);
  });
  if (bytes.length < 4) throw new Error('the JPEG encoder returned no data');
  return bytes;
}

/** Encodes in the worker when it can, else on the page; a worker failure falls back for good. */
export const encodeJpegOffThread: Encoder = async (canvas, quality) => {
  const w = encoderWorker();
  if (!w) return encodeJpeg(canvas, quality);
  try {
    return await encodeInWorker(w, canvas, quality);
  } catch (e) {
    if (!broken) failAll(e instanceof Error ? e.message : String(e));
    return encodeJpeg(canvas, quality);
  }
};
