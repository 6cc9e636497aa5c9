#!/usr/bin/env node
// Prints, as JSON, a render job of the first diagnostics sample invoice ({ model, prefs, pages }),
// for checks that drive the render worker from outside the app (e2e/window-smoke.sh).
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { createServer } from 'vite';

const uiDir = join(dirname(fileURLToPath(import.meta.url)), '..');
const vite = await createServer({ root: uiDir, logLevel: 'error', server: { middlewareMode: true }, appType: 'custom', optimizeDeps: { noDiscovery: true } });
try {
  const { selfTestFixtures } = await vite.ssrLoadModule('/src/pdf/fixtures/selftestFixtures.ts');
  const f = selfTestFixtures()[0];
  process.stdout.write(JSON.stringify({ model: f.model, prefs: f.prefs, pages: 1 }));
} finally {
  await vite.close();
}
