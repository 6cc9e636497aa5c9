// The diagnostics: render the two sample invoices in the app's own render client, read them
// back, compare them with the reference values, flatten the longer one at 300 DPI while
// measuring main-thread stalls, and assemble the image-only PDF. Nothing is saved.

import type { Finding } from '../../pdf/audit/audit';
import type { SelfTestFixture } from '../../pdf/fixtures/selftestFixtures';
import type { FlattenCanvas } from '../../pdf/export/canvasJpeg';
import type { FlattenedPage } from '../../pdf/export/flattenPdf';
import { MAX_FLATTEN_STALL_MS, MIN_INK_RATIO, type Check, type CheckStatus, type DiagnosticsReport, type Section } from './report';

export interface Golden {
  pages: number;
  fingerprint: string;
  invoiceNumber: string;
  totalText: string;
  pageLabel: string;
  pageDigests?: string[];
  firstPageText?: string;
}

export interface DiagnosticsPdfPage {
  size: { width: number; height: number };
  draw(canvas: FlattenCanvas, scale: number): Promise<void>;
}

export interface DiagnosticsPdf {
  pages: number;
  page(n: number): Promise<DiagnosticsPdfPage>;
  pageText(n: number): Promise<string>;
  close(): Promise<void>;
}

export interface SelfTestDeps {
  env(): { userAgent: string; secureContext: boolean; renderMode: 'worker' | 'main' };
  fixtures: SelfTestFixture[];
  goldens: Record<string, Golden>;
  render(f: SelfTestFixture): Promise<{ bytes: Uint8Array; pages: number; issues: Finding[]; fingerprint: string; ms: number }>;
  openPdf(bytes: Uint8Array): Promise<DiagnosticsPdf>;
  createCanvas(width: number, height: number): FlattenCanvas;
  /** Flattens a PDF at 300 DPI (Part of the export pipeline) with this object's canvas and yield. */
  flatten(bytes: Uint8Array): Promise<FlattenedPage[]>;
  assemble(pages: Array<{ jpeg: Uint8Array; widthPt: number; heightPt: number }>, title: string): Promise<Uint8Array>;
  startFrameMonitor(): () => number;
  /**
   * The longest frame gap of the page left idle for `ms` (a default moment without it), measured
   * before the flatten and, for as long as the flatten took (10 s at most), after it: what the
   * machine's load alone costs, so that the stall budget judges the flatten.
   */
  idleFrameGap?(ms?: number): Promise<number>;
  yieldToUi(): Promise<void>;
}

/** The idle page is watched after the flatten for as long as the flatten took, at most this long. */
const IDLE_AFTER_MAX_MS = 10_000;

/** Page 1 rasterised at a low resolution is drawn at this scale (36 DPI). */
const INK_SCALE = 0.5;

const text = (e: unknown) => (e instanceof Error ? e.message : String(e));
const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? '' : 's'}`;
const mb = (bytes: number) => `${(bytes / 1048576).toFixed(2)} MB`;
const strip = (s: string) => s.replace(/\s+/g, '');
const pt = (n: number) => String(Math.round(n * 100) / 100);

export function shortFingerprint(fp: string): string {
  return fp.length <= 16 ? fp : `${fp.slice(0, 8)}…${fp.slice(-6)}`;
}

/** The share of pixels with red, green or blue below 250. */
export function inkRatio(data: Uint8ClampedArray): number {
  let ink = 0;
  const n = data.length / 4;
  for (let i = 0; i < data.length; i += 4) if (data[i] < 250 || data[i + 1] < 250 || data[i + 2] < 250) ink += 1;
  return n > 0 ? ink / n : 0;
}

const inkPercent = (ratio: number) => `${(ratio * 100).toFixed(1)}%`;

/**
 * Runs every check, reporting each as it lands. Once `signal` aborts, the run stops at its next
 * report (rejecting with the abort reason), so an abandoned run leaves the renderer to the next.
 */
export async function runSelfTest(deps: SelfTestDeps, onProgress?: (report: DiagnosticsReport) => void, signal?: AbortSignal): Promise<DiagnosticsReport> {
  const report: DiagnosticsReport = { startedAt: new Date().toISOString(), sections: [], done: false, passed: true };
  const changed = () => {
    signal?.throwIfAborted();
    report.passed = !report.sections.some((s) => s.checks.some((c) => c.status === 'fail'));
    onProgress?.(structuredClone(report));
  };
  const section = (title: string): Section => {
    const s: Section = { title, checks: [] };
    report.sections.push(s);
    changed();
    return s;
  };
  const add = (s: Section, check: Check) => {
    s.checks.push(check);
    changed();
  };
  /** Runs work as a check; a throw fails it with the error's text. */
  const timed = async <T,>(s: Section, label: string, work: () => Promise<{ status: CheckStatus; detail?: string; value?: T }>): Promise<T | undefined> => {
    const t0 = performance.now();
    try {
      const r = await work();
      add(s, { label, status: r.status, ...(r.detail !== undefined ? { detail: r.detail } : {}), ms: Math.round(performance.now() - t0) });
      return r.value;
    } catch (e) {
      add(s, { label, status: 'fail', detail: text(e), ms: Math.round(performance.now() - t0) });
      return undefined;
    }
  };

  /** The ink ratio of a page drawn with the print intent on a white canvas at a scale. */
  const pageInk = async (doc: DiagnosticsPdf, n: number, scale: number): Promise<number> => {
    const page = await doc.page(n);
    const w = Math.ceil(page.size.width * scale);
    const h = Math.ceil(page.size.height * scale);
    const canvas = deps.createCanvas(w, h);
    try {
      const ctx = canvas.getContext('2d') as CanvasRenderingContext2D | null;
      if (!ctx) throw new Error('the canvas has no 2D context');
      ctx.fillStyle = '#ffffff';
      ctx.fillRect(0, 0, w, h);
      await page.draw(canvas, scale);
      return inkRatio(ctx.getImageData(0, 0, canvas.width, canvas.height).data);
    } finally {
      canvas.width = 0;
      canvas.height = 0;
    }
  };

  const env = deps.env();
  const webview = section('Webview');
  add(webview, { label: 'User agent', status: 'info', detail: env.userAgent });
  add(webview, { label: 'Secure context', status: 'info', detail: String(env.secureContext) });

  const rendered: Array<{ fixture: SelfTestFixture; bytes: Uint8Array; pages: number }> = [];
  for (const fixture of deps.fixtures) {
    const s = section(fixture.label);
    const out = await timed(s, "Render in the app's client", async () => {
      const r = await deps.render(fixture);
      return { status: 'pass', detail: `${plural(r.pages, 'page')}, ${Math.round(r.bytes.length / 1024)} KB, ${r.ms} ms in the render client`, value: r };
    });
    if (!out) continue;
    rendered.push({ fixture, bytes: out.bytes, pages: out.pages });
    const golden = Object.prototype.hasOwnProperty.call(deps.goldens, fixture.id) ? deps.goldens[fixture.id] : undefined;
    if (golden) {
      add(s, golden.pages === out.pages
        ? { label: 'Page count', status: 'pass', detail: String(out.pages) }
        : { label: 'Page count', status: 'fail', detail: `expected ${golden.pages}, got ${out.pages}` });
    } else {
      add(s, { label: 'Golden', status: 'fail', detail: `goldens.json has no entry for ${fixture.id}; regenerate it with UPDATE_GOLDENS=1` });
    }
    const errors = out.issues.filter((i) => i.severity === 'error');
    add(s, errors.length === 0
      ? { label: 'Layout audit', status: 'pass', detail: `no errors, ${plural(out.issues.length, 'warning')}` }
      : { label: 'Layout audit', status: 'fail', detail: errors.slice(0, 3).map((e) => e.message || 'error').join('; ') });

    let doc: DiagnosticsPdf | undefined;
    try {
      doc = await deps.openPdf(out.bytes);
    } catch (e) {
      add(s, { label: 'Open the PDF in the viewer', status: 'fail', detail: text(e) });
    }
    if (doc) {
      const opened = doc;
      await timed(s, 'Rasterise page 1', async () => {
        const ratio = await pageInk(opened, 1, 1);
        const ok = ratio >= MIN_INK_RATIO;
        return { status: ok ? 'pass' : 'fail', detail: `${inkPercent(ratio)} of pixels carry ink${ok ? '' : ' (blank page?)'}` };
      });
      await timed(s, 'Text extraction', async () => {
        try {
          const texts: string[] = [];
          for (let n = 1; n <= opened.pages; n += 1) texts.push(await opened.pageText(n));
          const all = strip(texts.join(' '));
          const expected = golden
            ? [fixture.invoiceNumber, golden.totalText, golden.pageLabel]
            : [fixture.invoiceNumber, fixture.totalText, `Page 1 of ${out.pages}`];
          const missing = expected.filter((e) => !all.includes(strip(e)));
          return missing.length === 0
            ? { status: 'pass', detail: `found ${expected.join(', ')}` }
            : { status: 'fail', detail: `missing ${missing.map((m) => `"${m}"`).join(', ')}` };
        } finally {
          await opened.close();
        }
      });
    }
    if (golden) {
      add(s, golden.fingerprint === out.fingerprint
        ? { label: 'Layout fingerprint', status: 'pass', detail: shortFingerprint(out.fingerprint) }
        : {
            label: 'Layout fingerprint',
            status: 'fail',
            detail: `golden ${golden.fingerprint}\nthis webview ${out.fingerprint}\nThe layout differs from the reference: text measuring or the script engine of this webview disagrees with the goldens.`,
          });
    }
  }

  if (rendered.length > 0) {
    const longest = rendered.reduce((a, b) => (b.pages > a.pages ? b : a));
    const s = section(`300 DPI flatten (${longest.fixture.label})`);
    const idleBefore = (await deps.idleFrameGap?.()) ?? 0;
    const flattenStart = performance.now();
    const stop = deps.startFrameMonitor();
    const flat = await timed(s, `Flatten ${plural(longest.pages, 'page')}`, async () => {
      const pages = await deps.flatten(longest.bytes);
      const lines = pages.map((p, i) => `page ${i + 1}: render ${p.renderMs} ms + encode ${p.encodeMs} ms, ${p.pixelWidth}x${p.pixelHeight}, ${mb(p.jpeg.length)}`);
      lines.push(`total ${mb(pages.reduce((n, p) => n + p.jpeg.length, 0))}`);
      return { status: 'pass', detail: lines.join('\n'), value: pages };
    });
    const stall = Math.round(stop());
    // The idle page is watched before and after the flatten: a load that comes and goes shows in one.
    const flattenMs = performance.now() - flattenStart;
    const idleAfter = flat && flat.length > 0 ? (await deps.idleFrameGap?.(Math.min(IDLE_AFTER_MAX_MS, flattenMs))) ?? 0 : 0;
    const idle = Math.round(Math.max(idleBefore, idleAfter));
    if (flat && flat.length > 0) {
      const budget = MAX_FLATTEN_STALL_MS + idle;
      add(s, {
        label: 'Longest main-thread stall',
        status: stall <= budget ? 'pass' : 'fail',
        detail: `${stall} ms (budget ${MAX_FLATTEN_STALL_MS} ms + the idle page's longest frame gap of ${idle} ms)`,
      });
      await timed(s, 'Assemble the image-only PDF', async () => {
        const bytes = await deps.assemble(flat.map((p) => ({ jpeg: p.jpeg, widthPt: p.widthPt, heightPt: p.heightPt })), longest.fixture.invoiceNumber);
        const doc = await deps.openPdf(bytes);
        try {
          // A picture of the invoice: as many pages as the original, each of the size of the page
          // it was drawn from, page 1 not blank, and no text left.
          const problems: string[] = [];
          if (doc.pages !== flat.length) problems.push(`${plural(doc.pages, 'page')} for ${flat.length} flattened`);
          for (let n = 1; n <= Math.min(doc.pages, flat.length); n += 1) {
            const { width, height } = (await doc.page(n)).size;
            const want = flat[n - 1];
            if (Math.abs(width - want.widthPt) > 0.01 || Math.abs(height - want.heightPt) > 0.01) {
              problems.push(`page ${n} is ${pt(width)} x ${pt(height)} pt, the original ${pt(want.widthPt)} x ${pt(want.heightPt)} pt`);
            }
          }
          const ink = doc.pages > 0 ? await pageInk(doc, 1, INK_SCALE) : 0;
          if (ink < MIN_INK_RATIO) problems.push(`page 1 carries ${inkPercent(ink)} ink (blank page?)`);
          let withText = 0;
          for (let n = 1; n <= doc.pages; n += 1) if ((await doc.pageText(n)).trim() !== '') withText += 1;
          if (withText > 0) problems.push(`${withText} page(s) still have text`);
          const size = flat.length > 0 ? `${pt(flat[0].widthPt)} x ${pt(flat[0].heightPt)} pt` : '';
          return {
            status: problems.length === 0 ? 'pass' : 'fail',
            detail: problems.length === 0
              ? `${plural(doc.pages, 'page')} of ${size} like the original, page 1 ${inkPercent(ink)} ink, no extractable text, ${mb(bytes.length)}`
              : `${problems.join('; ')}; ${mb(bytes.length)}`,
          };
        } finally {
          await doc.close();
        }
      });
    } else {
      add(s, { label: 'Longest main-thread stall', status: 'info', detail: 'not measured' });
    }
  }

  add(webview, { label: 'Render client', status: 'info', detail: deps.env().renderMode === 'worker' ? 'worker' : 'main thread (the worker could not start)' });
  report.done = true;
  changed();
  return report;
}
