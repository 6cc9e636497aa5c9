// The diagnostics with fake dependencies: which checks pass or fail, and the text report.
import { describe, expect, it } from 'vitest';
import { reportToText, type DiagnosticsReport } from '../../../src/screens/diagnostics/report';
import { runSelfTest, type SelfTestDeps } from '../../../src/screens/diagnostics/runSelfTest';
import type { SelfTestFixture } from '../../../src/pdf/fixtures/selftestFixtures';

const fixture = (id: string, pages: number): SelfTestFixture =>
  ({ id, label: `Label ${id}`, model: {}, prefs: {}, invoiceNumber: `NO-${id}`, totalText: '₹1.00' }) as unknown as SelfTestFixture;

/** A canvas whose 2D context reports pixels of one shade. */
function fakeCanvas(shade: () => number) {
  const canvas = {
    width: 0,
    height: 0,
    getContext: () => ({
      fillStyle: '',
      fillRect() {},
      getImageData: (_x: number, _y: number, w: number, h: number) => {
        const data = new Uint8ClampedArray(Math.max(1, w * h) * 4).fill(255);
        const v = shade();
        for (let i = 0; i < data.length / 10; i += 4) data[i] = v;
        return { data };
      },
    }),
  };
  return canvas;
}

type Over = Partial<SelfTestDeps> & {
  fingerprint?: string; mode?: 'worker' | 'main'; blank?: boolean; failRender?: boolean;
  /** The assembled file: its page size, whether its pages are blank, its page count. */
  flatSize?: { width: number; height: number }; flatBlank?: boolean; flatPages?: number;
};

function deps(over: Over = {}): SelfTestDeps {
  const fixtures = [fixture('a', 1), fixture('b', 3)];
  const pagesOf: Record<string, number> = { a: 1, b: 3 };
  return {
    env: () => ({ userAgent: 'UA', secureContext: true, renderMode: over.mode ?? 'worker' }),
    fixtures,
    goldens: {
      a: { pages: 1, fingerprint: 'f'.repeat(64), invoiceNumber: 'NO-a', totalText: '₹1.00', pageLabel: 'Page 1 of 1' },
      b: { pages: 3, fingerprint: 'f'.repeat(64), invoiceNumber: 'NO-b', totalText: '₹1.00', pageLabel: 'Page 1 of 3' },
    },
    async render(f) {
      if (over.failRender) throw new Error('fonts missing');
      const fp = f.id === 'b' && over.fingerprint ? over.fingerprint : 'f'.repeat(64);
      return { bytes: new Uint8Array(2048), pages: pagesOf[f.id], issues: [{ code: 'x', severity: 'warn', page: 1, message: 'w' }], fingerprint: fp, ms: 5 };
    },
    async openPdf(bytes) {
      const assembled = bytes.length === 7;
      const pages = assembled ? over.flatPages ?? 3 : bytes.length === 2048 ? 3 : 1;
      return {
        pages,
        page: async () => ({
          size: assembled ? over.flatSize ?? { width: 612, height: 792 } : { width: 10, height: 10 },
          draw: async (canvas) => {
            (canvas as unknown as { blank: boolean }).blank = assembled ? over.flatBlank === true : over.blank === true;
          },
        }),
        pageText: async (n) => (assembled ? ' ' : `NO-a NO-b ₹1.00 Page ${n} of ${pages} Page 1 of 1`),
        close: async () => {},
      };
    },
    createCanvas: () => {
      const canvas = fakeCanvas(() => ((canvas as unknown as { blank: boolean }).blank ? 255 : 0));
      return canvas as unknown as HTMLCanvasElement;
    },
    async flatten() {
      return [1, 2, 3].map(() => ({ jpeg: new Uint8Array(1024), widthPt: 612, heightPt: 792, pixelWidth: 2550, pixelHeight: 3300, renderMs: 10, encodeMs: 5 }));
    },
    async assemble() {
      return new Uint8Array(7);
    },
    startFrameMonitor: () => () => 40,
    yieldToUi: async () => {},
    ...over,
  };
}

const failed = (r: DiagnosticsReport) => r.sections.flatMap((s) => s.checks.filter((c) => c.status === 'fail').map((c) => `${s.title} / ${c.label}`));
const check = (r: DiagnosticsReport, label: string) => r.sections.flatMap((s) => s.checks).find((c) => c.label === label);

describe('runSelfTest', () => {
  it('passes a healthy run and reports every section, with a progress copy after each change', async () => {
    const seen: DiagnosticsReport[] = [];
    const r = await runSelfTest(deps(), (p) => seen.push(p));
    expect(failed(r)).toEqual([]);
    expect(r.done && r.passed).toBe(true);
    expect(r.sections.map((s) => s.title)).toEqual(['Webview', 'Label a', 'Label b', '300 DPI flatten (Label b)']);
    expect(check(r, 'Render client')?.detail).toBe('worker');
    expect(check(r, 'Assemble the image-only PDF')?.detail).toBe('3 pages of 612 x 792 pt like the original, page 1 100.0% ink, no extractable text, 0.00 MB');
    expect(check(r, 'Longest main-thread stall')?.detail).toBe("40 ms (budget 500 ms + the idle page's longest frame gap of 0 ms)");
    expect(seen.length).toBeGreaterThan(10);
    expect(seen[0]).not.toBe(seen[1]);
  });

  it('a fingerprint that differs from the golden fails only that check', async () => {
    const r = await runSelfTest(deps({ fingerprint: '0'.repeat(64) }));
    expect(failed(r)).toEqual(['Label b / Layout fingerprint']);
    expect(r.passed).toBe(false);
    expect(reportToText(r).split('\n')[1]).toBe('RESULT: FAILED');
  });

  it('a client that fell back to the main thread still passes and says so', async () => {
    const r = await runSelfTest(deps({ mode: 'main' }));
    expect(r.passed).toBe(true);
    expect(check(r, 'Render client')?.detail).toBe('main thread (the worker could not start)');
  });

  it('a blank first page fails rasterising with the blank-page note', async () => {
    const r = await runSelfTest(deps({ blank: true }));
    expect(check(r, 'Rasterise page 1')).toMatchObject({ status: 'fail', detail: '0.0% of pixels carry ink (blank page?)' });
  });

  it('when neither fixture renders there is no flatten section', async () => {
    const r = await runSelfTest(deps({ failRender: true }));
    expect(r.sections.map((s) => s.title)).toEqual(['Webview', 'Label a', 'Label b']);
    expect(check(r, "Render in the app's client")).toMatchObject({ status: 'fail', detail: 'fonts missing' });
  });

  it('a fixture without a golden fails "Golden" with the regeneration hint', async () => {
    const d = deps();
    const r = await runSelfTest({ ...d, goldens: { a: d.goldens.a } });
    expect(check(r, 'Golden')?.detail).toBe('goldens.json has no entry for b; regenerate it with UPDATE_GOLDENS=1');
  });

  it('an abandoned run stops at its next check and renders nothing more', async () => {
    const stop = new AbortController();
    const rendered: string[] = [];
    const d = deps();
    const run = runSelfTest(
      {
        ...d,
        async render(f) {
          rendered.push(f.id);
          stop.abort();
          return d.render(f);
        },
      },
      undefined,
      stop.signal,
    );
    await expect(run).rejects.toMatchObject({ name: 'AbortError' });
    expect(rendered).toEqual(['a']);
  });

  it("a stall over the budget fails; the budget grows by the idle page's own frame gap", async () => {
    const r = await runSelfTest(deps({ startFrameMonitor: () => () => 612.4 }));
    expect(check(r, 'Longest main-thread stall')).toMatchObject({ status: 'fail', detail: "612 ms (budget 500 ms + the idle page's longest frame gap of 0 ms)" });
    const busy = await runSelfTest(deps({ startFrameMonitor: () => () => 612.4, idleFrameGap: async () => 180.2 }));
    expect(check(busy, 'Longest main-thread stall')).toMatchObject({ status: 'pass', detail: "612 ms (budget 500 ms + the idle page's longest frame gap of 180 ms)" });
    const stalled = await runSelfTest(deps({ startFrameMonitor: () => () => 900, idleFrameGap: async () => 180 }));
    expect(check(stalled, 'Longest main-thread stall')?.status).toBe('fail');
    // A load that comes after the flatten counts as well as one before it.
    const gaps = [20, 250];
    const later = await runSelfTest(deps({ startFrameMonitor: () => () => 700, idleFrameGap: async () => gaps.shift() ?? 0 }));
    expect(check(later, 'Longest main-thread stall')).toMatchObject({ status: 'pass', detail: "700 ms (budget 500 ms + the idle page's longest frame gap of 250 ms)" });
  });

  it.each<[string, Over, string]>([
    ['pages of zero height', { flatSize: { width: 612, height: 0 } }, 'page 1 is 612 x 0 pt, the original 612 x 792 pt; page 2 is 612 x 0 pt, the original 612 x 792 pt; page 3 is 612 x 0 pt, the original 612 x 792 pt; 0.00 MB'],
    ['a blank picture', { flatBlank: true }, 'page 1 carries 0.0% ink (blank page?); 0.00 MB'],
    ['a page missing', { flatPages: 2 }, '2 pages for 3 flattened; 0.00 MB'],
  ])('an assembled file with %s fails its check', async (_label, over, detail) => {
    const r = await runSelfTest(deps(over));
    expect(check(r, 'Assemble the image-only PDF')).toMatchObject({ status: 'fail', detail });
    expect(failed(r)).toEqual(['300 DPI flatten (Label b) / Assemble the image-only PDF']);
  });
});

describe('reportToText', () => {
  it('writes the header, result line, sections, durations and indented detail lines', () => {
    const text = reportToText({
      startedAt: '2026-01-02T03:04:05.000Z',
      done: true,
      passed: true,
      sections: [{ title: 'Webview', checks: [{ label: 'User agent', status: 'info', detail: 'UA' }, { label: 'Flatten', status: 'pass', ms: 12, detail: 'a\nb' }] }],
    });
    expect(text).toBe(
      'Tovrin diagnostics 2026-01-02T03:04:05.000Z\nRESULT: all checks passed\n\n== Webview\n[INFO] User agent\n    UA\n[PASS] Flatten (12 ms)\n    a\n    b\n',
    );
    expect(reportToText({ startedAt: 'x', done: false, passed: true, sections: [] }).split('\n')[1]).toBe('RESULT: running');
  });
});
