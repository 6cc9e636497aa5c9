// Renders kept by what they render: the same document model with the same preferences gives the
// same bytes, so a job the page rendered a moment ago (the preview of the form being issued, the
// check before issuing, the archive of the invoice just issued) is answered from the last few
// results, and a job asked for while the same one runs waits for that run.

import type { RenderJob, RenderOutput } from './messages';
import type { RenderClient } from './renderClient';

/** How many results are kept (the newest ones). */
export const KEPT_RENDERS = 4;

/** What a render depends on: the model and the preferences (user fonts are named by content in them). */
export const renderKey = (job: Pick<RenderJob, 'model' | 'prefs'>): string => JSON.stringify([job.model, job.prefs]);

/** A result for a job: its own copy of the bytes (a caller may hand them on and lose them), under the job's id. */
const answer = (out: RenderOutput, id: number): RenderOutput => ({ ...out, id, bytes: out.bytes.slice() });

export function keepingRenders(client: RenderClient, size = KEPT_RENDERS): RenderClient {
  const kept = new Map<string, RenderOutput>();
  const running = new Map<string, Promise<RenderOutput>>();

  const keep = (key: string, out: RenderOutput) => {
    kept.delete(key);
    kept.set(key, answer(out, out.id));
    while (kept.size > size) kept.delete(kept.keys().next().value as string);
  };

  return {
    get mode() {
      return client.mode;
    },
    start: () => client.start(),
    assemble: (job) => client.assemble(job),
    dispose: () => {
      kept.clear();
      client.dispose();
    },
    async render(job: RenderJob): Promise<RenderOutput> {
      const key = renderKey(job);
      const hit = kept.get(key);
      if (hit) {
        keep(key, hit);
        return answer(hit, job.id);
      }
      let run = running.get(key);
      if (!run) {
        const started = client.render(job);
        run = started;
        running.set(key, started);
        // Kept before any caller sees the result; a failed render is not kept, and the next job runs again.
        started.then(
          (out) => keep(key, out),
          () => {},
        );
        const done = () => {
          if (running.get(key) === started) running.delete(key);
        };
        started.then(done, done);
      }
      return answer(await run, job.id);
    },
  };
}
