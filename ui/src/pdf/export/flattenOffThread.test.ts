// The flatten worker is started once and kept between flattens; a cancelled or failed flatten
// ends its worker, and the next flatten starts a fresh one.
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { FlattenJob, FlattenReply } from './flattenMessages';

vi.mock('../viewer/pdfDocument', () => ({}));
vi.mock('./flattenPdf', () => ({
  FLATTEN_SCALE: 300 / 72,
  FlattenCancelled: class FlattenCancelled extends Error {
    name = 'FlattenCancelled';
  },
  flattenPdf: vi.fn(async () => [{ jpeg: new Uint8Array([9]), drawnOn: 'page' }]),
}));

/** How a fake worker answers a job: in full, with an error, or not at all. */
type Answer = 'pages' | 'error' | 'silent';

class FakeWorker {
  static made: FakeWorker[] = [];
  static next: Answer[] = [];
  onmessage: ((event: { data: FlattenReply }) => void) | null = null;
  onerror: ((event: { message: string; preventDefault(): void }) => void) | null = null;
  terminated = false;
  jobs = 0;

  constructor() {
    FakeWorker.made.push(this);
  }

  postMessage(job: FlattenJob) {
    if (this.terminated) throw new Error('posted to an ended worker');
    this.jobs += 1;
    const answer = FakeWorker.next.shift() ?? 'pages';
    const say = (m: FlattenReply) => setTimeout(() => this.terminated || this.onmessage?.({ data: m }), 0);
    if (answer === 'error') say({ type: 'error', message: 'drawing failed' });
    if (answer !== 'pages') return;
    say({ type: 'page', page: 1, pages: 1 });
    say({ type: 'flattened', page: { jpeg: job.bytes, widthPt: 595, heightPt: 842, pixelWidth: 2480, pixelHeight: 3508, renderMs: 1, encodeMs: 1 } });
    say({ type: 'done' });
  }

  terminate() {
    this.terminated = true;
  }

  fail() {
    this.onerror?.({ message: 'the worker stopped', preventDefault() {} });
  }
}

async function load() {
  vi.resetModules();
  return import('./flattenOffThread');
}

const pdf = (n: number) => new Uint8Array([n]);

describe('the flatten worker', () => {
  beforeEach(() => {
    FakeWorker.made = [];
    FakeWorker.next = [];
    vi.stubGlobal('Worker', FakeWorker);
    vi.stubGlobal('OffscreenCanvas', class {});
    vi.spyOn(console, 'warn').mockImplementation(() => {});
  });
  afterEach(() => {
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });

  it('is started once for flattens one after another, each with its own pages', async () => {
    const { flattenPdfOffThread } = await load();
    for (const n of [1, 2, 3]) {
      const pages = await flattenPdfOffThread(pdf(n));
      expect(pages.map((p) => [...p.jpeg])).toEqual([[n]]);
    }
    expect(FakeWorker.made).toHaveLength(1);
    expect(FakeWorker.made[0]).toMatchObject({ jobs: 3, terminated: false });
  });

  it('is ended by a cancel, and the next flatten starts a new one', async () => {
    const { flattenPdfOffThread } = await load();
    await flattenPdfOffThread(pdf(1));
    FakeWorker.next = ['silent'];
    const stop = new AbortController();
    const cancelled = flattenPdfOffThread(pdf(2), { signal: stop.signal });
    stop.abort();
    await expect(cancelled).rejects.toMatchObject({ name: 'FlattenCancelled' });
    expect(FakeWorker.made[0].terminated).toBe(true);
    expect((await flattenPdfOffThread(pdf(3)))[0].jpeg).toEqual(pdf(3));
    expect(FakeWorker.made).toHaveLength(2);
  });

  it('runs flattens at the same time in workers of their own and keeps one of them', async () => {
    const { flattenPdfOffThread } = await load();
    const both = await Promise.all([flattenPdfOffThread(pdf(1)), flattenPdfOffThread(pdf(2))]);
    expect(both.map((pages) => [...pages[0].jpeg])).toEqual([[1], [2]]);
    expect(FakeWorker.made.map((w) => w.terminated).sort()).toEqual([false, true]);
    await flattenPdfOffThread(pdf(3));
    expect(FakeWorker.made).toHaveLength(2);
  });

  it('is ended when its flatten fails (the page flattens instead) and not used again', async () => {
    const { flattenPdfOffThread } = await load();
    const { flattenPdf } = await import('./flattenPdf');
    await flattenPdfOffThread(pdf(1));
    FakeWorker.next = ['error'];
    expect(await flattenPdfOffThread(pdf(2))).toEqual([{ jpeg: new Uint8Array([9]), drawnOn: 'page' }]);
    expect(flattenPdf).toHaveBeenCalledTimes(1);
    expect(FakeWorker.made[0].terminated).toBe(true);
    await flattenPdfOffThread(pdf(3));
    expect(FakeWorker.made).toHaveLength(2);
  });

  it('is dropped when it fails while kept, so that the next flatten starts a new one', async () => {
    const { flattenPdfOffThread } = await load();
    await flattenPdfOffThread(pdf(1));
    FakeWorker.made[0].fail();
    expect(FakeWorker.made[0].terminated).toBe(true);
    expect((await flattenPdfOffThread(pdf(2)))[0].jpeg).toEqual(pdf(2));
    expect(FakeWorker.made).toHaveLength(2);
  });
});
