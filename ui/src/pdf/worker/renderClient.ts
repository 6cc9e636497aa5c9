// The render client as the screens use it: one job at a time, the newest render wins.

import type { AssembleJob, AssembleOutput, RenderJob, RenderOutput } from './messages';

export type RenderMode = 'worker' | 'main';

export interface RenderClient {
  readonly mode: RenderMode;
  /** Gets ready for the first job now (the worker starts its renderer and fonts), so that job waits less. */
  start(): void;
  render(job: RenderJob): Promise<RenderOutput>;
  assemble(job: AssembleJob): Promise<AssembleOutput>;
  dispose(): void;
}

export const DEFAULT_RENDER_TIMEOUT_MS = 45_000;
