// Font start-up for rendering in Node (tests and scripts): the catalogue files
// are read from the built font folder on disk, each when first needed.

import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { initRendering, setUserFontSourceMaker } from './fontSetup';

export const NODE_FONTS_DIR = resolve(dirname(fileURLToPath(import.meta.url)), '../../../public/fonts');

/** A user font for the renderer in Node: a file in a new temporary folder. */
export function userFontFile(contentName: string, bytes: Uint8Array): string {
  const dir = mkdtempSync(join(tmpdir(), 'tovrin-userfont-'));
  const file = join(dir, `${contentName.slice(0, 16)}.ttf`);
  writeFileSync(file, bytes);
  return file;
}

export function initNodeRendering(fontsDir: string = NODE_FONTS_DIR): Promise<void> {
  setUserFontSourceMaker(userFontFile);
  return initRendering({
    base: fontsDir,
    fetchBytes: async (path) => new Uint8Array(await readFile(path)),
    readNow: (path) => new Uint8Array(readFileSync(path)),
  });
}
