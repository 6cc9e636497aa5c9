// The queue shared by the worker and main-thread clients: one job in flight, the newest waiting
// render, and waiting assemble jobs first in first out (they go before the render).

import { Superseded } from './errors';
import type { AssembleJob, AssembleOutput, RenderJob, RenderOutput } from './messages';

export type QueuedJob =
  | { kind: 'render'; job: RenderJob; resolve: (r: RenderOutput) => void; reject: (e: unknown) => void; superseded: boolean }
  | { kind: 'assemble'; job: AssembleJob; resolve: (r: AssembleOutput) => void; reject: (e: unknown) => void; superseded: boolean };

export class JobQueue {
  inFlight: QueuedJob | null = null;
  waitingRender: QueuedJob | null = null;
  readonly assembles: QueuedJob[] = [];

  /** A new render replaces the waiting one; the render in flight is rejected at once but left to finish. */
  addRender(entry: QueuedJob): void {
    this.waitingRender?.reject(new Superseded());
    const flying = this.inFlight;
    if (flying && flying.kind === 'render' && !flying.superseded) {
      flying.superseded = true;
      flying.reject(new Superseded());
    }
    this.waitingRender = entry;
  }

  addAssemble(entry: QueuedJob): void {
    this.assembles.push(entry);
  }

  /** The next job to run, now in flight; null when one is already running or nothing waits. */
  take(): QueuedJob | null {
    if (this.inFlight) return null;
    const next = this.assembles.shift() ?? this.waitingRender;
    if (!next) return null;
    if (next === this.waitingRender) this.waitingRender = null;
    this.inFlight = next;
    return next;
  }

  /** Settles the job in flight (unless superseded) and frees the slot. */
  settle(entry: QueuedJob, outcome: { value: unknown } | { error: unknown }): void {
    if (this.inFlight === entry) this.inFlight = null;
    if (entry.superseded) return;
    if ('error' in outcome) entry.reject(outcome.error);
    else (entry.resolve as (v: unknown) => void)(outcome.value);
  }

  /** Fails every job, in flight and waiting, with one error. */
  failAll(error: unknown): void {
    const all = [this.inFlight, this.waitingRender, ...this.assembles.splice(0)];
    this.inFlight = null;
    this.waitingRender = null;
    for (const e of all) if (e && !e.superseded) e.reject(error);
  }
}

export function queued(kind: 'render', job: RenderJob): { entry: QueuedJob; promise: Promise<RenderOutput> };
export function queued(kind: 'assemble', job: AssembleJob): { entry: QueuedJob; promise: Promise<AssembleOutput> };
export function queued(kind: 'render' | 'assemble', job: RenderJob | AssembleJob): { entry: QueuedJob; promise: Promise<unknown> } {
  let entry!: QueuedJob;
  const promise = new Promise<unknown>((resolve, reject) => {
    entry = { kind, job, resolve, reject, superseded: false } as QueuedJob;
  });
  return { entry, promise };
}
