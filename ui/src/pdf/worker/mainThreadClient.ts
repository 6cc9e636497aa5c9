// Rendering on the page's own thread, for a page whose worker could not start: the same queue
// and supersede rules as the worker client, one job at a time. A job that runs past the time-out
// is answered with `RenderTimeout`; the next job starts only once it has really ended, because
// renders share the renderer's state.

import { DISPOSED_MESSAGE, RenderTimeout } from './errors';
import { JobQueue, queued, type QueuedJob } from './jobQueue';
import { runAssembleJob, runRenderJob } from './jobRunner';
import type { AssembleJob, AssembleOutput, RenderJob, RenderOutput } from './messages';
import { DEFAULT_RENDER_TIMEOUT_MS, type RenderClient } from './renderClient';

export interface MainThreadClientOptions {
  timeoutMs?: number;
  /** The work itself (tests pass fakes). */
  runRender?: (job: RenderJob) => Promise<RenderOutput>;
  runAssemble?: (job: AssembleJob) => Promise<AssembleOutput>;
}

const yieldOnce = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

export function createMainThreadClient(options: MainThreadClientOptions = {}): RenderClient {
  const timeoutMs = options.timeoutMs ?? DEFAULT_RENDER_TIMEOUT_MS;
  const runRender = options.runRender ?? ((job: RenderJob) => runRenderJob(job, yieldOnce));
  const runAssemble = options.runAssemble ?? runAssembleJob;
  const queue = new JobQueue();
  let disposed = false;
  let running = false;

  function pump(): void {
    if (disposed || running) return;
    const entry = queue.take();
    if (!entry) return;
    running = true;
    let timedOut = false;
    const timer = setTimeout(() => {
      timedOut = true;
      if (queue.inFlight === entry) queue.settle(entry, { error: new RenderTimeout(timeoutMs) });
    }, timeoutMs);
    const work: Promise<unknown> = entry.kind === 'render' ? runRender(entry.job) : runAssemble(entry.job);
    work.then(
      (value) => finish(entry, timer, timedOut ? null : { value }),
      (error) => finish(entry, timer, timedOut ? null : { error }),
    );
  }

  function finish(entry: QueuedJob, timer: ReturnType<typeof setTimeout>, outcome: { value: unknown } | { error: unknown } | null): void {
    clearTimeout(timer);
    running = false;
    if (outcome && queue.inFlight === entry) queue.settle(entry, outcome);
    if (queue.inFlight === entry) queue.inFlight = null;
    pump();
  }

  return {
    get mode() {
      return 'main' as const;
    },
    start(): void {
      // The renderer is loaded with the first job: loading it earlier would hold up the page.
    },
    render(job: RenderJob): Promise<RenderOutput> {
      if (disposed) return Promise.reject(new Error(DISPOSED_MESSAGE));
      const { entry, promise } = queued('render', job);
      queue.addRender(entry);
      pump();
      return promise;
    },
    assemble(job: AssembleJob): Promise<AssembleOutput> {
      if (disposed) return Promise.reject(new Error(DISPOSED_MESSAGE));
      const { entry, promise } = queued('assemble', job);
      queue.addAssemble(entry);
      pump();
      return promise;
    },
    dispose(): void {
      if (disposed) return;
      disposed = true;
      queue.failAll(new Error(DISPOSED_MESSAGE));
    },
  };
}
