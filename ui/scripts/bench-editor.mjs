// Benchmark of the invoice editor in Chromium against tovrin-host, with 2,000 saved clients and
// 500 item presets: time to open the editor, the page's long tasks while typing, and the time
// from the last keystroke to the redrawn preview of a one-page invoice.
// The opening times are the page's own: from its navigation start to the frame that shows the
// form with its number, and to the frame that shows the first drawn preview, laid out. Playwright's
// waits only pace the script: they poll at growing intervals (up to 500 ms) and would add that.
//   node scripts/bench-editor.mjs [ROUNDS] [CLIENTS] [PRESETS]   (defaults 5, 2000, 500; 0 0 for a baseline)
// TOVRIN_HOST and TOVRIN_HOST_UI_DIR as for the browser tests.
import { startApp } from '../../e2e/support/harness.mjs';
import { prepareBusiness, saveClient, savePreset } from '../../e2e/support/editorData.mjs';

const rounds = Number(process.argv[2] ?? 5);
const clients = Number(process.argv[3] ?? 2000);
const presets = Number(process.argv[4] ?? 500);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const fmt = (xs) => `median ${median(xs).toFixed(0)} ms, min ${Math.min(...xs).toFixed(0)}, max ${Math.max(...xs).toFixed(0)}`;

const app = await startApp();
try {
  await prepareBusiness(app);
  const started = Date.now();
  for (let i = 0; i < clients; i += 1) {
    await saveClient(app, { name: `Client ${String(i).padStart(4, '0')} Pvt Ltd`, city: 'Pune', stateCode: '27', addressLine1: `${i} Station Road` });
  }
  for (let i = 0; i < presets; i += 1) {
    await savePreset(app, { description: `Service ${String(i).padStart(3, '0')}`, mode: i % 2 ? 'rate' : 'fixed', unit: 'hour', ratePaise: 100000 + i });
  }
  console.log(`data: ${clients} clients, ${presets} presets in ${((Date.now() - started) / 1000).toFixed(1)} s`);

  const open = [];
  const firstPreview = [];
  const typingLongest = [];
  const typingOver50 = [];
  const keyToPreview = [];
  for (let r = 0; r < rounds; r += 1) {
    const page = await app.context.newPage();
    await page.addInitScript(() => {
      const shown = (window.__shown = {});
      // The frame that shows a change: its style and layout are done at once in its animation
      // frame callback (work that frame does anyway), and the time taken then; only painting remains.
      const afterPaint = (key) =>
        requestAnimationFrame(() => {
          void document.body.offsetHeight;
          shown[key] = performance.now();
        });
      const seen = new Set();
      new MutationObserver((_records, observer) => {
        if (!seen.has('form') && document.querySelector('input[value^="INV"]')) {
          seen.add('form');
          afterPaint('form');
        }
        if (!seen.has('preview') && document.querySelector('canvas.tovrin-pdf-viewer__canvas')) {
          seen.add('preview');
          afterPaint('preview');
          observer.disconnect();
        }
      }).observe(document, { childList: true, subtree: true, attributes: true });
    });
    await page.goto(app.pageUrl());
    await page.getByRole('heading', { name: 'New invoice' }).waitFor();
    await page.getByLabel('Invoice number').and(page.locator('[value^="INV"]')).waitFor();
    await page.locator('canvas.tovrin-pdf-viewer__canvas').first().waitFor({ timeout: 60000 });
    const shown = await page.waitForFunction(() => window.__shown.preview && window.__shown, null, { polling: 50 }).then((h) => h.jsonValue());
    open.push(shown.form);
    firstPreview.push(shown.preview);

    // Clients and presets are loaded when the editor becomes active; wait for the picker to offer them.
    if (presets > 0) await page.getByRole('combobox', { name: 'Add from preset' }).waitFor();
    await page.evaluate(() => {
      const w = window;
      w.__bench = { long: [], canvases: [], firstKey: 0, lastKey: 0 };
      new PerformanceObserver((list) => {
        for (const e of list.getEntries()) w.__bench.long.push({ start: e.startTime, duration: e.duration });
      }).observe({ type: 'longtask' });
      window.addEventListener(
        'keydown',
        () => {
          const now = performance.now();
          if (!w.__bench.firstKey) w.__bench.firstKey = now;
          w.__bench.lastKey = now;
        },
        true,
      );
      new MutationObserver((records) => {
        for (const rec of records) {
          for (const n of rec.addedNodes) if (n.nodeName === 'CANVAS') w.__bench.canvases.push(performance.now());
        }
      }).observe(document.querySelector('.tovrin-pdf-viewer'), { childList: true, subtree: true });
    });
    const description = page.getByRole('group', { name: 'Line 1' }).getByLabel('Particulars / description');
    await description.click();
    await page.keyboard.type(`Design and consulting for the spring catalogue, round ${r + 1}`, { delay: 60 });
    await page.waitForFunction(() => window.__bench.canvases.some((t) => t > window.__bench.lastKey), null, { timeout: 30000 });
    const b = await page.evaluate(() => window.__bench);
    keyToPreview.push(b.canvases.find((t) => t > b.lastKey) - b.lastKey);
    // While typing (keys 60 ms apart, so no preview render starts) only the form's own work runs.
    const typing = b.long.filter((t) => t.start >= b.firstKey && t.start <= b.lastKey).map((t) => t.duration);
    const after = b.long.filter((t) => t.start > b.lastKey).map((t) => t.duration);
    typingLongest.push(typing.length ? Math.max(...typing) : 0);
    typingOver50.push(`${typing.length} typing + ${after.length} rendering`);
    await page.close({ runBeforeUnload: false });
  }
  console.log(`open the editor (page load to the frame with the form and its number): ${fmt(open)}`);
  console.log(`page load to the frame with the first drawn preview: ${fmt(firstPreview)}`);
  console.log(`last keystroke to the redrawn preview (800 ms wait included): ${fmt(keyToPreview)}`);
  console.log(`long tasks (over 50 ms) per round: ${typingOver50.join('; ')}; longest while typing: ${fmt(typingLongest)}`);
} finally {
  await app.stop();
}
