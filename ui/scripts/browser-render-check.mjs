#!/usr/bin/env node
// Renders the two sample invoices inside Debian's Chromium (headless, through
// playwright-core; no browser is downloaded) and compares their layout
// fingerprints with a render in Node: the renderer must lay out the same in both.
// Usage: node scripts/browser-render-check.mjs
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, extname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build, createServer as createViteServer } from 'vite';
import { chromium } from 'playwright-core';

const uiDir = join(dirname(fileURLToPath(import.meta.url)), '..');
const work = mkdtempSync(join(tmpdir(), 'tovrin-render-check-'));
const CHROMIUM = process.env.CHROMIUM_PATH ?? '/usr/bin/chromium';

try {
  await build({
    root: uiDir, configFile: false, logLevel: 'warn', publicDir: false,
    esbuild: { jsx: 'automatic' }, define: { 'process.env.NODE_ENV': '"production"' },
    build: { outDir: join(work, 'out'), emptyOutDir: true, target: 'es2022', lib: { entry: join(uiDir, 'scripts/browserRenderEntry.ts'), formats: ['es'], fileName: 'check' } },
  });
  writeFileSync(join(work, 'index.html'), '<!doctype html><html><body><script type="module">import "/check.js"; window.ready = true;</script></body></html>');

  const types = { '.html': 'text/html', '.js': 'text/javascript', '.ttf': 'font/ttf' };
  const server = createServer((req, res) => {
    const path = new URL(req.url, 'http://127.0.0.1').pathname;
    const file = path === '/' ? join(work, 'index.html') : path.startsWith('/fonts/') ? join(uiDir, 'public', path) : join(work, 'out', path);
    try {
      const body = readFileSync(file);
      res.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream' });
      res.end(body);
    } catch {
      res.writeHead(404);
      res.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const browser = await chromium.launch({ executablePath: CHROMIUM, args: ['--no-sandbox'] });
  let inBrowser;
  try {
    const page = await browser.newPage();
    page.on('pageerror', (e) => console.error('page error:', e.message));
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    await page.waitForFunction(() => window.ready === true, null, { timeout: 120_000 });
    inBrowser = await page.evaluate(() => window.renderCheck());
  } finally {
    await browser.close();
    server.close();
  }

  const vite = await createViteServer({ root: uiDir, logLevel: 'error', server: { middlewareMode: true }, appType: 'custom', optimizeDeps: { noDiscovery: true } });
  let failed = false;
  try {
    const { initNodeRendering } = await vite.ssrLoadModule('/src/pdf/fonts/nodeFonts.ts');
    const { renderInvoicePdf } = await vite.ssrLoadModule('/src/pdf/assembly/renderInvoicePdf.tsx');
    const { selfTestFixtures } = await vite.ssrLoadModule('/src/pdf/fixtures/selftestFixtures.ts');
    await initNodeRendering();
    for (const f of selfTestFixtures()) {
      const node = await renderInvoicePdf({ model: f.model, prefs: f.prefs });
      const b = inBrowser.find((x) => x.id === f.id);
      const same = b && b.fingerprint === node.fingerprint && b.pages === node.pages && b.errors.length === 0;
      if (!same) failed = true;
      console.log(`${f.id}: browser ${b?.pages} page(s) in ${b?.ms} ms warm, ${b?.errors.length} error(s), fingerprint ${b?.fingerprint}; node ${node.fingerprint}: ${same ? 'same' : 'DIFFERENT'}`);
    }
  } finally {
    await vite.close();
  }
  process.exitCode = failed ? 1 : 0;
} finally {
  rmSync(work, { recursive: true, force: true });
}
