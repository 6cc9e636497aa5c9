// Font start-up for rendering in Node (tests and scripts): the catalogue files
// are read from the built font folder on disk.

import { readFile } from 'node:fs/promises';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { initRendering } from './fontSetup';

export const NODE_FONTS_DIR = resolve(dirname(fileURLToPath(import.meta.url)), '../../../public/fonts');

export function initNodeRendering(fontsDir: string = NODE_FONTS_DIR): Promise<void> {
  return initRendering({
    base: fontsDir,
    fetchBytes: async (path) => new Uint8Array(await readFile(path)),
  });
}
