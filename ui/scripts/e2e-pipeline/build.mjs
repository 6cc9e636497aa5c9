// Builds the pipeline check page into a folder the test host can serve (TOVRIN_HOST_UI_DIR):
// index.html at the root, scripts under /assets/, fonts under /fonts/.
// Usage: node scripts/e2e-pipeline/build.mjs <outDir>
import { renameSync, rmSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { build } from 'vite';

const uiDir = join(dirname(fileURLToPath(import.meta.url)), '../..');
const outDir = process.argv[2];
if (!outDir) throw new Error('usage: build.mjs <outDir>');
await build({
  root: uiDir,
  configFile: join(uiDir, 'vite.config.ts'),
  logLevel: 'warn',
  build: {
    outDir,
    emptyOutDir: true,
    rollupOptions: { input: join(uiDir, 'scripts/e2e-pipeline/index.html') },
  },
});
renameSync(join(outDir, 'scripts/e2e-pipeline/index.html'), join(outDir, 'index.html'));
rmSync(join(outDir, 'scripts'), { recursive: true, force: true });
