// A page for the browser tests of the render pipeline (e2e/render-pipeline.test.mjs): the
// pipeline, the render client and the viewer, reachable from the test through window.tovrinCheck.
import { createRoot } from 'react-dom/client';
import { Theme } from '@carbon/react';
import '../../src/app/styles.scss';
import { api } from '../../src/app/api';
import { fixtureInvoice, sampleSupplier } from '../../src/pdf/fixtures/selftestFixtures';
import { buildInvoiceDocModel } from '../../src/pdf/model/docModel';
import { defaultRenderPrefs } from '../../src/pdf/model/renderPrefs';
import { openPdf, pageText } from '../../src/pdf/viewer/pdfDocument';
import { flattenPdfOffThread } from '../../src/pdf/export/flattenOffThread';
import { archiveInvoicePdf, issueAndArchive, runExport } from '../../src/screens/shared/export/pipeline';
import { getRenderClient, renderWithRetry } from '../../src/screens/shared/render/renderClient';
import { PdfViewer } from '../../src/screens/shared/preview/PdfViewer';
import { browserSelfTestDeps, idleFrameGap, startFrameMonitor } from '../../src/screens/diagnostics/browserDeps';
import { reportToText } from '../../src/screens/diagnostics/report';
import { runSelfTest } from '../../src/screens/diagnostics/runSelfTest';

const root = createRoot(document.getElementById('root') as HTMLElement);

/** Renders a sample invoice of a number of lines (a long one runs to several pages). */
async function renderSample(lines: number, number = 'CHK/1') {
  const invoice = fixtureInvoice(number, lines, false);
  const model = buildInvoiceDocModel({ invoice, vendor: sampleSupplier(false) });
  const out = await renderWithRetry(model, defaultRenderPrefs());
  return out;
}

const bytesOf = (b64: string) => Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
const b64Of = (bytes: Uint8Array) => {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s);
};

async function pdfFacts(b64: string) {
  const doc = await openPdf(bytesOf(b64));
  const texts: string[] = [];
  for (let i = 1; i <= doc.numPages; i += 1) texts.push(await pageText(await doc.getPage(i)));
  const pages = doc.numPages;
  await doc.destroy();
  return { pages, texts };
}

function mountViewer(bytes: Uint8Array | null) {
  root.render(
    <Theme theme="g10">
      <div style={{ height: 700, width: 900, display: 'flex' }}>
        <PdfViewer bytes={bytes} />
      </div>
    </Theme>,
  );
}

const sleep = (ms: number) => new Promise((r) => setTimeout(r, ms));

/** The first page's canvas once it is drawn (a canvas new since `before`). */
async function firstPageDrawn(before: Element | null): Promise<void> {
  for (;;) {
    const c = document.querySelector('.tovrin-pdf-viewer__page[data-page="1"] canvas');
    if (c && c !== before) return;
    await new Promise((r) => requestAnimationFrame(r));
  }
}

/** Preview latency: from a render request to the new first page drawn, per run (warm). */
async function benchPreview(lines: number, runs: number) {
  const times: number[] = [];
  for (let i = 0; i < runs + 1; i += 1) {
    const before = document.querySelector('.tovrin-pdf-viewer__page[data-page="1"] canvas');
    const t0 = performance.now();
    const out = await renderSample(lines, `BENCH/${i}`);
    mountViewer(out.bytes);
    await firstPageDrawn(before);
    if (i > 0) times.push(performance.now() - t0);
  }
  return times;
}

/** Flatten at 300 DPI: per-page times and the longest main-thread stall while flattening. */
async function benchFlatten(lines: number) {
  const out = await renderSample(lines, 'BENCH/FLAT');
  const stop = startFrameMonitor();
  const t0 = performance.now();
  const pages = await flattenPdfOffThread(out.bytes);
  const total = performance.now() - t0;
  const longest = stop();
  await sleep(20);
  return { pages: pages.map((p) => ({ renderMs: p.renderMs, encodeMs: p.encodeMs, w: p.pixelWidth, h: p.pixelHeight, kb: Math.round(p.jpeg.length / 1024) })), totalMs: Math.round(total), longestStallMs: Math.round(longest) };
}

const w = window as unknown as Record<string, unknown>;
w.tovrinCheck = {
  api, issueAndArchive, archiveInvoicePdf, runExport, renderSample, pdfFacts, bytesOf, b64Of, mountViewer,
  mode: () => getRenderClient().mode,
  benchPreview, benchFlatten,
  diagnostics: async () => reportToText(await runSelfTest(browserSelfTestDeps())),
  /** The longest gap between animation frames while the page does nothing, for a while. */
  idleFrameGap: async (ms: number) => Math.round(await idleFrameGap(ms)),
};
w.tovrinCheckReady = true;
