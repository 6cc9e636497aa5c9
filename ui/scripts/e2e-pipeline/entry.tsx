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
import { archiveInvoicePdf, issueAndArchive, runExport } from '../../src/screens/shared/export/pipeline';
import { getRenderClient, renderWithRetry } from '../../src/screens/shared/render/renderClient';
import { PdfViewer } from '../../src/screens/shared/preview/PdfViewer';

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

const w = window as unknown as Record<string, unknown>;
w.tovrinCheck = {
  api, issueAndArchive, archiveInvoicePdf, runExport, renderSample, pdfFacts, bytesOf, b64Of, mountViewer,
  mode: () => getRenderClient().mode,
};
w.tovrinCheckReady = true;
