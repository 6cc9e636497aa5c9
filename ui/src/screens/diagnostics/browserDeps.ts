// What the diagnostics use in the page: the app's render client, the PDF viewer, canvases and
// the animation-frame monitor.

import { selfTestFixtures } from '../../pdf/fixtures/selftestFixtures';
import { createPageCanvas, yieldToUi } from '../../pdf/export/flattenPdf';
import { flattenPdfOffThread } from '../../pdf/export/flattenOffThread';
import { closePdf, openPdf, pageSizePt, pageText, renderPageToCanvas } from '../../pdf/viewer/pdfDocument';
import { getRenderClient, nextRenderJobId, renderWithRetry } from '../shared/render/renderClient';
import goldens from './goldens.json';
import type { DiagnosticsPdf, Golden, SelfTestDeps } from './runSelfTest';

async function openForDiagnostics(bytes: Uint8Array): Promise<DiagnosticsPdf> {
  const doc = await openPdf(bytes);
  return {
    pages: doc.numPages,
    async page(n) {
      const page = await doc.getPage(n);
      return {
        size: pageSizePt(page),
        draw: (canvas, scale) => renderPageToCanvas(page, canvas, scale, {}, 'print', '#ffffff'),
      };
    },
    async pageText(n) {
      return pageText(await doc.getPage(n));
    },
    close: () => closePdf(doc),
  };
}

/** The largest gap between animation frames until stopped (or since the last frame). */
export function startFrameMonitor(): () => number {
  let longest = 0;
  let last = performance.now();
  let running = true;
  const tick = () => {
    if (!running) return;
    const now = performance.now();
    longest = Math.max(longest, now - last);
    last = now;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  return () => {
    running = false;
    return Math.max(longest, performance.now() - last);
  };
}

/** The longest gap between animation frames while the page does nothing for `ms`. */
export async function idleFrameGap(ms = 1500): Promise<number> {
  const stop = startFrameMonitor();
  await new Promise((resolve) => setTimeout(resolve, ms));
  return stop();
}

/** The page's dependencies; a flatten stops at once when `signal` aborts. */
export function browserSelfTestDeps(signal?: AbortSignal): SelfTestDeps {
  return {
    env: () => ({ userAgent: navigator.userAgent, secureContext: globalThis.isSecureContext === true, renderMode: getRenderClient().mode }),
    fixtures: selfTestFixtures(),
    goldens: goldens as Record<string, Golden>,
    // Another screen (the editor's live preview) may render meanwhile: a superseded render is
    // tried again.
    render: (f) => renderWithRetry(f.model, f.prefs),
    openPdf: openForDiagnostics,
    createCanvas: createPageCanvas,
    flatten: (bytes) => flattenPdfOffThread(bytes, { signal }),
    async assemble(pages, title) {
      return (await getRenderClient().assemble({ id: nextRenderJobId(), pages, title })).bytes;
    },
    startFrameMonitor,
    idleFrameGap: (ms) => idleFrameGap(ms),
    yieldToUi,
  };
}
