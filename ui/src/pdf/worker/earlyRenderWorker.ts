// The built page starts the render worker from a small script of its own, ahead of the page's code
// (see vite.config.ts), so that the renderer loads while the page builds its first screen. Nobody
// listens to it yet: what it says meanwhile (its "ready", or an error) waits, in order, until the
// render client takes it.

import type { FromWorker } from './messages';
import type { WorkerLike } from './workerClient';

/** What is needed of a browser Worker (a fake in tests). */
export interface RawWorker {
  postMessage: WorkerLike['postMessage'];
  terminate(): void;
  onmessage: ((event: MessageEvent<FromWorker>) => void) | null;
  onerror: ((event: ErrorEvent) => void) | null;
}

export type Held = { kind: 'message'; data: FromWorker } | { kind: 'error'; message: string };

/** The worker the built page's own script started, with what it said before this code ran. */
interface PageStartedWorker {
  worker: RawWorker;
  held: Held[];
}

/**
 * Wraps a worker so that its messages and errors wait until their handlers are set; `before` is
 * what it said to an earlier keeper.
 */
export function heldWorker(worker: RawWorker, before: Held[] = []): WorkerLike {
  const waiting: Held[] = [...before];
  let onmessage: WorkerLike['onmessage'] = null;
  let onerror: WorkerLike['onerror'] = null;
  let flushing = false;

  // Delivered after the taker has set both handlers (it sets them one after the other), in the
  // order they came; an event whose handler is still missing keeps its place.
  const flush = () => {
    if (flushing) return;
    flushing = true;
    queueMicrotask(() => {
      flushing = false;
      while (waiting.length > 0) {
        const next = waiting[0];
        if (next.kind === 'message') {
          if (!onmessage) return;
          waiting.shift();
          onmessage({ data: next.data });
        } else {
          if (!onerror) return;
          waiting.shift();
          onerror({ message: next.message });
        }
      }
    });
  };

  worker.onmessage = (event) => {
    if (onmessage && waiting.length === 0) onmessage(event);
    else {
      waiting.push({ kind: 'message', data: event.data });
      flush();
    }
  };
  worker.onerror = (event) => {
    if (onerror && waiting.length === 0) {
      onerror(event);
      return;
    }
    event.preventDefault();
    waiting.push({ kind: 'error', message: event.message });
    flush();
  };

  return {
    postMessage: (message, transfer) => worker.postMessage(message, transfer),
    terminate: () => worker.terminate(),
    get onmessage() {
      return onmessage;
    },
    set onmessage(handler) {
      onmessage = handler;
      if (handler) flush();
    },
    get onerror() {
      return onerror;
    },
    set onerror(handler) {
      onerror = handler;
      if (handler) flush();
    },
  };
}

/** The worker the built page started (once), else a new one. */
export function takeRenderWorker(): WorkerLike {
  const scope = globalThis as { tovrinRenderWorker?: PageStartedWorker };
  const started = scope.tovrinRenderWorker;
  if (started) {
    delete scope.tovrinRenderWorker;
    return heldWorker(started.worker, started.held);
  }
  if (typeof Worker === 'undefined') throw new Error('this page cannot start workers');
  return new Worker(new URL('./render.worker.ts', import.meta.url), { type: 'module', name: 'tovrin-render' }) as unknown as WorkerLike;
}
