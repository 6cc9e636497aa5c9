// Screenshots of the screens at 1360×900 in both themes, to look at by eye.
//   node scripts/screenshots.mjs [OUT_DIR] [NAME_FILTER]
// Each module in scripts/screenshots/ exports `scenes`: a list of
//   { name, onboarded?, settings?, prepare?(app), open(page, app) }
// `prepare` fills the fresh data folder through commands; `open` brings the page to the state to
// photograph. Every scene runs on its own host and data folder, once per theme.
// Comparing two builds: run both into their own folders and compare the files pixel by pixel
// (texts that hold the time of day, a port or a duration differ from run to run).
import { mkdirSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';
import { startApp } from '../../e2e/support/harness.mjs';

const outDir = process.argv[2] ?? '/tmp/tovrin-screens';
const filter = process.argv[3] ?? '';
mkdirSync(outDir, { recursive: true });

const dir = new URL('./screenshots/', import.meta.url);
const modules = readdirSync(dir).filter((f) => f.endsWith('.mjs')).sort();
let count = 0;
for (const file of modules) {
  const { scenes } = await import(pathToFileURL(join(dir.pathname, file)).href);
  for (const scene of scenes) {
    if (filter && !scene.name.includes(filter)) continue;
    for (const theme of ['g10', 'g100']) {
      const app = await startApp({ onboarded: scene.onboarded ?? true, settings: scene.settings ?? {}, theme });
      try {
        if (scene.prepare) await scene.prepare(app);
        const page = await app.newPage();
        await scene.open(page, app);
        const path = join(outDir, `${scene.name}-${theme}.png`);
        // Transitions finished, so that two runs of one build give the same pixels.
        await page.screenshot({ path, animations: 'disabled' });
        if (page.errors.length) console.warn(`${scene.name} (${theme}): page errors: ${page.errors.join('; ')}`);
        console.log(path);
        count += 1;
      } finally {
        await app.stop();
      }
    }
  }
}
console.log(`${count} screenshots in ${outDir}`);
