// Page-side entry of scripts/browser-render-check.mjs: renders the two sample
// invoices in the browser and reports pages, errors and fingerprints.
import { initBrowserRendering } from '../src/pdf/fonts/fontSetup';
import { renderInvoicePdf } from '../src/pdf/assembly/renderInvoicePdf';
import { selfTestFixtures } from '../src/pdf/fixtures/selftestFixtures';

async function run() {
  await initBrowserRendering({ base: '/fonts' });
  const out = [];
  for (const f of selfTestFixtures()) {
    // two warm-up renders, then the timed one
    for (let i = 0; i < 2; i += 1) await renderInvoicePdf({ model: f.model, prefs: f.prefs });
    const t0 = performance.now();
    const r = await renderInvoicePdf({ model: f.model, prefs: f.prefs });
    out.push({
      id: f.id,
      pages: r.pages,
      errors: r.issues.filter((i) => i.severity === 'error').map((i) => i.message),
      fingerprint: r.fingerprint,
      bytes: r.bytes.length,
      ms: Math.round(performance.now() - t0),
    });
  }
  return out;
}

(window as unknown as { renderCheck: typeof run }).renderCheck = run;
