// Renders kept by what they render: a job for the same model and preferences is answered from the
// kept result or joins the run in progress; other jobs, failures and results pushed out run again.
import { describe, expect, it } from 'vitest';
import { KEPT_RENDERS, keepingRenders } from '../../../src/pdf/worker/keptRenders';
import type { RenderJob, RenderOutput } from '../../../src/pdf/worker/messages';
import type { RenderClient } from '../../../src/pdf/worker/renderClient';
import type { InvoiceDocModel } from '../../../src/pdf/model/docModel';
import { defaultRenderPrefs } from '../../../src/pdf/model/renderPrefs';

/** A client whose renders wait until released; it counts what it rendered. */
function fakeClient() {
  const ran: string[] = [];
  const waiting: Array<{ job: RenderJob; resolve: (o: RenderOutput) => void; reject: (e: unknown) => void }> = [];
  const client: RenderClient = {
    mode: 'worker',
    start() {},
    render: (job) =>
      new Promise<RenderOutput>((resolve, reject) => {
        ran.push((job.model as unknown as { n: string }).n);
        waiting.push({ job, resolve, reject });
      }),
    assemble: async () => ({ id: 0, bytes: new Uint8Array(), ms: 0 }),
    dispose() {},
  };
  const finish = (fail?: Error) => {
    const w = waiting.shift()!;
    if (fail) w.reject(fail);
    else w.resolve({ id: w.job.id, bytes: new Uint8Array([37, 80, 68, 70]), pages: 1, issues: [], fingerprint: `fp-${(w.job.model as unknown as { n: string }).n}`, ms: 5 });
  };
  return { client, ran, finish, waiting };
}

const job = (id: number, n: string, templateId = 'classic'): RenderJob => ({
  id,
  model: { n } as unknown as InvoiceDocModel,
  prefs: { ...defaultRenderPrefs(), templateId },
});

describe('kept renders', () => {
  it('answers the same job from the kept result, under its own id, with bytes of its own', async () => {
    const f = fakeClient();
    const kept = keepingRenders(f.client);
    const first = kept.render(job(1, 'a'));
    f.finish();
    const a = await first;
    a.bytes.fill(0);
    const b = await kept.render(job(2, 'a'));
    expect(f.ran).toEqual(['a']);
    expect([a.id, b.id, b.fingerprint]).toEqual([1, 2, 'fp-a']);
    expect([...b.bytes]).toEqual([37, 80, 68, 70]);
  });

  it('a job asked for while the same one runs waits for that run', async () => {
    const f = fakeClient();
    const kept = keepingRenders(f.client);
    const both = Promise.all([kept.render(job(1, 'a')), kept.render(job(2, 'a'))]);
    f.finish();
    expect((await both).map((o) => o.id)).toEqual([1, 2]);
    expect(f.ran).toEqual(['a']);
  });

  it.each([
    ['another model', job(2, 'b')],
    ['other preferences', job(2, 'a', 'serenity')],
  ])('renders again for %s', async (_what, other) => {
    const f = fakeClient();
    const kept = keepingRenders(f.client);
    const first = kept.render(job(1, 'a'));
    f.finish();
    await first;
    const second = kept.render(other);
    f.finish();
    await second;
    expect(f.ran).toHaveLength(2);
  });

  it('keeps no failure: the next job for it runs again, and both waiters see the failure', async () => {
    const f = fakeClient();
    const kept = keepingRenders(f.client);
    const both = Promise.allSettled([kept.render(job(1, 'a')), kept.render(job(2, 'a'))]);
    f.finish(new Error('the render failed'));
    expect((await both).map((r) => r.status)).toEqual(['rejected', 'rejected']);
    const again = kept.render(job(3, 'a'));
    f.finish();
    expect((await again).id).toBe(3);
    expect(f.ran).toEqual(['a', 'a']);
  });

  it(`keeps the ${KEPT_RENDERS} newest results`, async () => {
    const f = fakeClient();
    const kept = keepingRenders(f.client);
    const names = Array.from({ length: KEPT_RENDERS + 1 }, (_, i) => `m${i}`);
    for (const [i, n] of names.entries()) {
      const p = kept.render(job(i, n));
      f.finish();
      await p;
    }
    // The newest are answered at once; the oldest was pushed out and runs again.
    await kept.render(job(10, names[KEPT_RENDERS]));
    const oldest = kept.render(job(11, names[0]));
    expect(f.waiting).toHaveLength(1);
    f.finish();
    await oldest;
    expect(f.ran).toEqual([...names, names[0]]);
  });
});
