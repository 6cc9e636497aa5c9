// The render client's policy against a fake worker and fake timers: superseding, time-outs,
// crashes, a worker that cannot start, fonts sent once per worker, retries and font loading.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { RenderFailed, RenderTimeout, Superseded, WorkerUnavailable } from '../../../src/pdf/worker/errors';
import type { FromWorker, RenderJob, RenderOutput, ToWorker, UserFontPayload } from '../../../src/pdf/worker/messages';
import { createSharedRenderClient } from '../../../src/pdf/worker/sharedClient';
import { createWorkerClient, type WorkerLike } from '../../../src/pdf/worker/workerClient';
import { renderWithRetry } from '../../../src/pdf/worker/renderWithRetry';
import type { InvoiceDocModel } from '../../../src/pdf/model/docModel';
import { defaultRenderPrefs, type RenderPrefs } from '../../../src/pdf/model/renderPrefs';

const HASH_A = 'a'.repeat(64);
const model = {} as InvoiceDocModel;
const plainPrefs = defaultRenderPrefs();
const fontPrefs: RenderPrefs = { ...plainPrefs, templateId: 'marble', fonts: { Now: [HASH_A] } };

class FakeWorker implements WorkerLike {
  static all: FakeWorker[] = [];
  posted: ToWorker[] = [];
  transfers: Transferable[][] = [];
  terminated = false;
  onmessage: WorkerLike['onmessage'] = null;
  onerror: WorkerLike['onerror'] = null;
  constructor() {
    FakeWorker.all.push(this);
  }
  postMessage(m: ToWorker, transfer: Transferable[]) {
    this.posted.push(m);
    this.transfers.push(transfer);
  }
  terminate() {
    this.terminated = true;
  }
  send(m: FromWorker) {
    this.onmessage?.({ data: m });
  }
  ready() {
    this.send({ type: 'ready' });
  }
  crash(message?: string) {
    this.onerror?.({ message });
  }
  /** Answers the last posted render. */
  finishLast() {
    const last = this.posted[this.posted.length - 1];
    if (last.type !== 'render') throw new Error('last message is not a render');
    this.send({ type: 'result', result: output(last.job.id) });
  }
  renders() {
    return this.posted.filter((m): m is Extract<ToWorker, { type: 'render' }> => m.type === 'render');
  }
}

const output = (id: number): RenderOutput => ({ id, bytes: new Uint8Array([37, 80, 68, 70]), pages: 1, issues: [], fingerprint: `fp${id}`, ms: 1 });
const job = (id: number, prefs = plainPrefs, userFonts?: UserFontPayload[]): RenderJob => ({ id, model, prefs, userFonts });
const font = (): UserFontPayload => ({ face: 'Now', weight: 400, italic: false, sha256: HASH_A, bytes: new Uint8Array([0, 1, 0, 0, 9]) });
const settle = <T,>(p: Promise<T>) => p.then((value) => ({ value }), (error) => ({ error }));
const flush = () => new Promise<void>((r) => queueMicrotask(r)).then(() => Promise.resolve());

beforeEach(() => {
  FakeWorker.all = [];
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe('worker client', () => {
  const cases: Array<{ name: string; run: () => Promise<void> }> = [
    {
      name: 'three quick renders: the first superseded but finished, the second replaced while waiting, only the third resolves',
      async run() {
        const client = createWorkerClient({ createWorker: () => new FakeWorker() });
        const first = settle(client.render(job(1)));
        const w = FakeWorker.all[0];
        w.ready();
        expect(w.renders().map((m) => m.job.id)).toEqual([1]);
        const second = settle(client.render(job(2)));
        const third = client.render(job(3));
        expect(await first).toEqual({ error: expect.any(Superseded) });
        expect(await second).toEqual({ error: expect.any(Superseded) });
        // The worker still finishes the first; its result is dropped and the third starts.
        w.finishLast();
        expect(w.renders().map((m) => m.job.id)).toEqual([1, 3]);
        w.finishLast();
        expect((await third).fingerprint).toBe('fp3');
      },
    },
    {
      name: 'a time-out fails the job with the 45 s text, restarts the worker and sends the fonts again',
      async run() {
        const client = createWorkerClient({ createWorker: () => new FakeWorker() });
        const slow = settle(client.render(job(1, fontPrefs, [font()])));
        FakeWorker.all[0].ready();
        expect(FakeWorker.all[0].renders()[0].job.userFonts).toHaveLength(1);
        vi.advanceTimersByTime(45_000);
        const out = await slow;
        expect(out).toEqual({ error: expect.any(RenderTimeout) });
        expect((out as { error: Error }).error.message).toBe('The PDF render did not finish within 45 s and was stopped');
        expect(FakeWorker.all[0].terminated).toBe(true);
        const next = client.render(job(2, fontPrefs, [font()]));
        const fresh = FakeWorker.all[1];
        fresh.ready();
        expect(fresh.renders()[0].job.userFonts?.map((f) => f.sha256)).toEqual([HASH_A]);
        fresh.finishLast();
        expect((await next).id).toBe(2);
      },
    },
    {
      name: 'fonts go to one worker once, and the sent bytes are copies (the caller keeps its own)',
      async run() {
        const client = createWorkerClient({ createWorker: () => new FakeWorker() });
        const f = font();
        const a = client.render(job(1, fontPrefs, [f]));
        const w = FakeWorker.all[0];
        w.ready();
        expect(w.transfers[0]).toHaveLength(1);
        expect(w.transfers[0][0]).not.toBe(f.bytes.buffer);
        w.finishLast();
        await a;
        const b = client.render(job(2, fontPrefs, [f]));
        expect(w.renders()[1].job.userFonts).toEqual([]);
        w.finishLast();
        await b;
      },
    },
    {
      name: 'a crash after "ready" fails the job in flight; the next render needing a user font gets the font again',
      async run() {
        const client = createWorkerClient({ createWorker: () => new FakeWorker() });
        const crashed = settle(client.render(job(1, fontPrefs, [font()])));
        FakeWorker.all[0].ready();
        FakeWorker.all[0].crash();
        const out = await crashed;
        expect(out).toEqual({ error: expect.any(RenderFailed) });
        expect((out as { error: Error }).error.message).toBe('script error');
        expect(FakeWorker.all).toHaveLength(2);
        const next = client.render(job(2, fontPrefs, [font()]));
        FakeWorker.all[1].ready();
        expect(FakeWorker.all[1].renders()[0].job.userFonts?.map((f) => f.sha256)).toEqual([HASH_A]);
        FakeWorker.all[1].finishLast();
        expect((await next).id).toBe(2);
      },
    },
    {
      name: 'a failed start-up ("error" with no id before "ready") is fatal for this and every later call',
      async run() {
        const client = createWorkerClient({ createWorker: () => new FakeWorker() });
        const a = settle(client.render(job(1)));
        FakeWorker.all[0].send({ type: 'error', id: null, message: 'fonts missing' });
        const out = await a;
        expect(out).toEqual({ error: expect.any(WorkerUnavailable) });
        expect((out as { error: Error }).error.message).toBe('The render worker could not start: fonts missing');
        expect(await settle(client.render(job(2)))).toEqual({ error: expect.any(WorkerUnavailable) });
        expect(FakeWorker.all).toHaveLength(1);
      },
    },
    {
      name: 'an "error" for an unknown id is ignored; one for the job in flight fails it',
      async run() {
        const client = createWorkerClient({ createWorker: () => new FakeWorker() });
        const a = settle(client.render(job(7)));
        const w = FakeWorker.all[0];
        w.ready();
        w.send({ type: 'error', id: 99, message: 'not yours' });
        w.send({ type: 'error', id: null, message: 'late start-up noise' });
        w.send({ type: 'error', id: 7, message: 'layout exploded', stack: 'at x' });
        const out = await a;
        expect(out).toEqual({ error: expect.any(RenderFailed) });
        expect((out as { error: Error }).error.message).toBe('layout exploded');
      },
    },
    {
      name: 'assemble jobs go before a waiting render and are never superseded',
      async run() {
        const client = createWorkerClient({ createWorker: () => new FakeWorker() });
        const r1 = settle(client.render(job(1)));
        const w = FakeWorker.all[0];
        w.ready();
        const asm = client.assemble({ id: 50, pages: [], title: 'T' });
        const r2 = client.render(job(2));
        w.finishLast(); // job 1 (superseded, dropped)
        expect(w.posted.map((m) => m.type)).toEqual(['render', 'assemble-images']);
        w.send({ type: 'assembled', result: { id: 50, bytes: new Uint8Array([1]), ms: 3 } });
        expect((await asm).ms).toBe(3);
        w.finishLast();
        expect((await r2).id).toBe(2);
        expect(await r1).toEqual({ error: expect.any(Superseded) });
      },
    },
    {
      name: 'dispose fails the job in flight and the waiting ones',
      async run() {
        const client = createWorkerClient({ createWorker: () => new FakeWorker() });
        const a = settle(client.assemble({ id: 1, pages: [], title: '' }));
        const b = settle(client.render(job(2)));
        client.dispose();
        for (const out of [await a, await b]) expect((out as { error: Error }).error.message).toBe('The render client was disposed');
        expect(FakeWorker.all[0].terminated).toBe(true);
      },
    },
  ];
  for (const c of cases) it(c.name, c.run);
});

describe('shared client', () => {
  const fakeMain = () => {
    const ran: number[] = [];
    return {
      ran,
      options: {
        runRender: async (j: RenderJob) => {
          ran.push(j.id);
          return output(j.id);
        },
        runAssemble: async (j: { id: number }) => ({ id: j.id, bytes: new Uint8Array([1]), ms: 0 }),
      },
    };
  };

  it('a worker that cannot be created sends this render and all later ones to the main thread', async () => {
    const main = fakeMain();
    const client = createSharedRenderClient({
      createWorker: () => {
        throw new Error('no workers here');
      },
      mainThread: main.options,
    });
    expect(client.mode).toBe('worker');
    expect((await client.render(job(1))).id).toBe(1);
    expect(client.mode).toBe('main');
    expect((await client.render(job(2))).id).toBe(2);
    expect(main.ran).toEqual([1, 2]);
  });

  it('start gets the worker ready before the first render, once; a start-up failing meanwhile sends that render to the main thread', async () => {
    const client = createSharedRenderClient({ createWorker: () => new FakeWorker(), mainThread: fakeMain().options });
    client.start();
    client.start();
    expect(FakeWorker.all).toHaveLength(1);
    FakeWorker.all[0].ready();
    const first = client.render(job(1));
    await flush();
    // Ready already: the render is posted at once, to the same worker.
    expect(FakeWorker.all[0].renders().map((m) => m.job.id)).toEqual([1]);
    FakeWorker.all[0].finishLast();
    expect((await first).id).toBe(1);

    const main = fakeMain();
    const failing = createSharedRenderClient({ createWorker: () => new FakeWorker(), mainThread: main.options });
    failing.start();
    FakeWorker.all[1].send({ type: 'error', id: null, message: 'fonts missing' });
    expect((await failing.render(job(2))).id).toBe(2);
    expect(main.ran).toEqual([2]);
    expect(failing.mode).toBe('main');
  });

  it('a worker whose start-up fails hands the pending render to the main thread', async () => {
    const main = fakeMain();
    const client = createSharedRenderClient({ createWorker: () => new FakeWorker(), mainThread: main.options });
    const pending = client.render(job(1));
    await flush();
    FakeWorker.all[0].send({ type: 'error', id: null, message: 'fonts missing' });
    expect((await pending).id).toBe(1);
    expect(client.mode).toBe('main');
  });

  it('the main-thread client times out like the worker client', async () => {
    const client = createSharedRenderClient({
      createWorker: () => {
        throw new Error('none');
      },
      mainThread: { runRender: () => new Promise<RenderOutput>(() => {}) },
    });
    const out = settle(client.render(job(1)));
    await flush();
    await vi.advanceTimersByTimeAsync(45_000);
    expect(await out).toEqual({ error: expect.any(RenderTimeout) });
  });

  it('user fonts are loaded once per page, a failed load is tried again, and a deleted font is reported', async () => {
    let calls = 0;
    let fail = true;
    const loadFont = async (sha: string) => {
      calls += 1;
      if (fail) throw new Error('An imported font used by this invoice is no longer in the font library');
      return { ...font(), sha256: sha };
    };
    const client = createSharedRenderClient({ createWorker: () => new FakeWorker(), loadFont });
    expect(await settle(client.render(job(1, fontPrefs)))).toEqual({
      error: expect.objectContaining({ message: 'An imported font used by this invoice is no longer in the font library' }),
    });
    fail = false;
    const ok = client.render(job(2, fontPrefs));
    await vi.waitFor(() => expect(FakeWorker.all.length).toBe(1));
    FakeWorker.all[0].ready();
    expect(FakeWorker.all[0].renders()[0].job.userFonts?.map((f) => f.sha256)).toEqual([HASH_A]);
    FakeWorker.all[0].finishLast();
    await ok;
    const again = client.render(job(3, fontPrefs));
    await vi.waitFor(() => expect(FakeWorker.all[0].renders()).toHaveLength(2));
    FakeWorker.all[0].finishLast();
    await again;
    expect(calls).toBe(2);
  });

  it('a job naming user fonts without a font loader fails with its own text', async () => {
    const client = createSharedRenderClient({ createWorker: () => new FakeWorker() });
    expect(await settle(client.render(job(1, fontPrefs)))).toEqual({
      error: expect.objectContaining({ message: 'This render needs user fonts but no font loader is configured' }),
    });
  });
});

describe('renderWithRetry', () => {
  it('gives up after five superseded attempts; any other error passes at once', async () => {
    let attempts = 0;
    const superseding = { mode: 'worker' as const, start() {}, render: async () => { attempts += 1; throw new Superseded(); }, assemble: async () => { throw new Error(); }, dispose() {} };
    let id = 0;
    expect(await settle(renderWithRetry(superseding, model, plainPrefs, () => ++id))).toEqual({ error: expect.any(Superseded) });
    expect(attempts).toBe(5);
    expect(id).toBe(5);
    attempts = 0;
    const failing = { ...superseding, render: async () => { attempts += 1; throw new RenderFailed('bad'); } };
    expect(await settle(renderWithRetry(failing, model, plainPrefs, () => ++id))).toEqual({ error: expect.any(RenderFailed) });
    expect(attempts).toBe(1);
  });
});
