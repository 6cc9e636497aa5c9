// A worker started before anyone listens keeps what it says until the render client takes it.
import { describe, expect, it } from 'vitest';
import { heldWorker, type RawWorker } from '../../../src/pdf/worker/earlyRenderWorker';
import type { FromWorker } from '../../../src/pdf/worker/messages';
import { createWorkerClient } from '../../../src/pdf/worker/workerClient';
import { WorkerUnavailable } from '../../../src/pdf/worker/errors';

class RawFake implements RawWorker {
  posted: unknown[] = [];
  terminated = false;
  onmessage: RawWorker['onmessage'] = null;
  onerror: RawWorker['onerror'] = null;
  postMessage(m: unknown) {
    this.posted.push(m);
  }
  terminate() {
    this.terminated = true;
  }
  say(data: FromWorker) {
    this.onmessage?.({ data } as MessageEvent<FromWorker>);
  }
  fail(message: string) {
    let prevented = false;
    this.onerror?.({ message, preventDefault: () => (prevented = true) } as unknown as ErrorEvent);
    return prevented;
  }
}

const tick = () => new Promise<void>((r) => setTimeout(r, 0));

describe('a worker started before its listener', () => {
  it('delivers what it said meanwhile, in order, once the handlers are set; later events go straight through', async () => {
    const raw = new RawFake();
    const w = heldWorker(raw);
    const seen: string[] = [];
    raw.say({ type: 'ready' });
    expect(raw.fail('boom')).toBe(true);
    raw.say({ type: 'error', id: 3, message: 'late' });
    await tick();
    w.onmessage = (e) => seen.push(`message ${e.data.type}`);
    w.onerror = (e) => seen.push(`error ${e.message}`);
    expect(seen).toEqual([]);
    await tick();
    expect(seen).toEqual(['message ready', 'error boom', 'message error']);
    raw.say({ type: 'ready' });
    expect(seen.at(-1)).toBe('message ready');
    expect(seen).toHaveLength(4);
  });

  it("delivers first what the worker said to the page's own starting script", async () => {
    const raw = new RawFake();
    const w = heldWorker(raw, [
      { kind: 'message', data: { type: 'ready' } },
      { kind: 'error', message: 'early' },
    ]);
    const seen: string[] = [];
    raw.say({ type: 'error', id: 1, message: 'after' });
    w.onmessage = (e) => seen.push(`message ${e.data.type}`);
    w.onerror = (e) => seen.push(`error ${e.message}`);
    await tick();
    expect(seen).toEqual(['message ready', 'error early', 'message error']);
  });

  it('keeps an event whose handler is missing in its place', async () => {
    const raw = new RawFake();
    const w = heldWorker(raw);
    const seen: string[] = [];
    raw.fail('first');
    raw.say({ type: 'ready' });
    w.onmessage = (e) => seen.push(`message ${e.data.type}`);
    await tick();
    expect(seen).toEqual([]);
    w.onerror = (e) => seen.push(`error ${e.message}`);
    await tick();
    expect(seen).toEqual(['error first', 'message ready']);
  });

  it('lets the render client start on a "ready" it missed, and fail on a start-up error it missed', async () => {
    const ready = new RawFake();
    const early = heldWorker(ready);
    const client = createWorkerClient({ createWorker: () => early });
    ready.say({ type: 'ready' });
    client.start();
    const result = client.render({ id: 1, model: {} as never, prefs: {} as never });
    await tick();
    const job = ready.posted.find((m) => (m as { type: string }).type === 'render') as { job: { id: number } } | undefined;
    expect(job?.job.id).toBe(1);
    ready.say({ type: 'result', result: { id: 1, bytes: new Uint8Array([1]), pages: 1, issues: [], fingerprint: 'f', ms: 1 } });
    await expect(result).resolves.toMatchObject({ id: 1, pages: 1 });

    const broken = new RawFake();
    const brokenEarly = heldWorker(broken);
    const failing = createWorkerClient({ createWorker: () => brokenEarly });
    broken.say({ type: 'error', id: null, message: 'no renderer' });
    failing.start();
    await expect(failing.render({ id: 2, model: {} as never, prefs: {} as never })).rejects.toBeInstanceOf(WorkerUnavailable);
  });
});
