// The page side of the render worker: starts it, feeds it one job at a time, and replaces it after
// a time-out or a crash. A worker that cannot start at all makes the client fatal
// (`WorkerUnavailable`), which the shared client answers by rendering on the page.

import { DISPOSED_MESSAGE, RenderFailed, RenderTimeout, WorkerUnavailable, errorText } from './errors';
import { JobQueue, queued, type QueuedJob } from './jobQueue';
import type { AssembleJob, AssembleOutput, FromWorker, RenderJob, RenderOutput, ToWorker } from './messages';
import { DEFAULT_RENDER_TIMEOUT_MS, type RenderClient } from './renderClient';

/** What the client needs of a Worker (a fake in tests). */
export interface WorkerLike {
  postMessage(message: ToWorker, transfer: Transferable[]): void;
  terminate(): void;
  onmessage: ((event: { data: FromWorker }) => void) | null;
  onerror: ((event: { message?: string; preventDefault?: () => void }) => void) | null;
}

export interface WorkerClientOptions {
  createWorker: () => WorkerLike;
  timeoutMs?: number;
}

export function createWorkerClient(options: WorkerClientOptions): RenderClient {
  const timeoutMs = options.timeoutMs ?? DEFAULT_RENDER_TIMEOUT_MS;
  const queue = new JobQueue();
  let worker: WorkerLike | null = null;
  let ready = false;
  let fatal: Error | null = null;
  let disposed = false;
  let timer: ReturnType<typeof setTimeout> | null = null;
  // Fonts already delivered to the current worker; a new worker starts with none.
  let sentFonts = new Set<string>();

  const stopTimer = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };

  const endWorker = () => {
    if (!worker) return;
    const w = worker;
    worker = null;
    ready = false;
    w.onmessage = null;
    w.onerror = null;
    try {
      w.terminate();
    } catch {
      /* already gone */
    }
  };

  const goFatal = (error: Error) => {
    fatal = error;
    stopTimer();
    endWorker();
    queue.failAll(error);
  };

  const finishInFlight = (outcome: { value: unknown } | { error: unknown }) => {
    const entry = queue.inFlight;
    if (!entry) return;
    stopTimer();
    queue.settle(entry, outcome);
  };

  function startWorker(): void {
    let w: WorkerLike;
    try {
      w = options.createWorker();
    } catch (e) {
      goFatal(new WorkerUnavailable(errorText(e)));
      return;
    }
    worker = w;
    ready = false;
    sentFonts = new Set();
    w.onmessage = (event) => {
      if (worker === w) onMessage(event.data);
    };
    w.onerror = (event) => {
      if (worker !== w) return;
      event.preventDefault?.();
      onCrash(event.message || 'script error');
    };
  }

  function onMessage(msg: FromWorker): void {
    const entry = queue.inFlight;
    switch (msg?.type) {
      case 'ready':
        ready = true;
        pump();
        return;
      case 'result':
      case 'assembled':
        if (entry && entry.kind === (msg.type === 'result' ? 'render' : 'assemble') && entry.job.id === msg.result.id) {
          finishInFlight({ value: msg.result });
          pump();
        }
        return;
      case 'error':
        if (msg.id === null || msg.id === undefined) {
          if (!ready) goFatal(new WorkerUnavailable(msg.message));
          return;
        }
        if (entry && entry.job.id === msg.id) {
          finishInFlight({ error: new RenderFailed(msg.message, msg.stack) });
          pump();
        }
        return;
      default:
    }
  }

  function onCrash(message: string): void {
    if (!ready) {
      goFatal(new WorkerUnavailable(message));
      return;
    }
    finishInFlight({ error: new RenderFailed(message) });
    endWorker();
    startWorker();
  }

  function onTimeout(entry: QueuedJob): void {
    timer = null;
    if (queue.inFlight !== entry) return;
    queue.settle(entry, { error: new RenderTimeout(timeoutMs) });
    endWorker();
    startWorker();
  }

  function post(entry: QueuedJob): void {
    const w = worker as WorkerLike;
    if (entry.kind === 'assemble') {
      w.postMessage({ type: 'assemble-images', job: entry.job }, []);
      return;
    }
    const { id, model, prefs } = entry.job;
    const fresh = (entry.job.userFonts ?? []).filter((f) => !sentFonts.has(f.sha256));
    const userFonts = fresh.map((f) => ({ ...f, bytes: f.bytes.slice() }));
    w.postMessage({ type: 'render', job: { id, model, prefs, userFonts } }, userFonts.map((f) => f.bytes.buffer as ArrayBuffer));
    for (const f of fresh) sentFonts.add(f.sha256);
  }

  function pump(): void {
    if (disposed || fatal || !worker || !ready) return;
    const entry = queue.take();
    if (!entry) return;
    timer = setTimeout(() => onTimeout(entry), timeoutMs);
    try {
      post(entry);
    } catch (e) {
      finishInFlight({ error: new RenderFailed(errorText(e)) });
      pump();
    }
  }

  const refusal = (): Error | null => (disposed ? new Error(DISPOSED_MESSAGE) : fatal);

  return {
    get mode() {
      return 'worker' as const;
    },
    start(): void {
      if (!refusal() && !worker) startWorker();
    },
    render(job: RenderJob): Promise<RenderOutput> {
      const refused = refusal();
      if (refused) return Promise.reject(refused);
      const { entry, promise } = queued('render', job);
      queue.addRender(entry);
      if (!worker) startWorker();
      pump();
      return promise;
    },
    assemble(job: AssembleJob): Promise<AssembleOutput> {
      const refused = refusal();
      if (refused) return Promise.reject(refused);
      const { entry, promise } = queued('assemble', job);
      queue.addAssemble(entry);
      if (!worker) startWorker();
      pump();
      return promise;
    },
    dispose(): void {
      if (disposed) return;
      disposed = true;
      stopTimer();
      queue.failAll(new Error(DISPOSED_MESSAGE));
      endWorker();
    },
  };
}
