// What the standard PDF tools see in a file: page sizes (pdfinfo), the share of inked pixels of
// a page rasterised at a low resolution (pdftoppm), the extractable text (pdftotext) and the
// fonts (pdffonts). Tests check what a user gets with these, not only that a file parses.
// Shared by the renderer's unit tests and the browser tests (e2e/).
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

function withFile(bytes, fn) {
  const dir = mkdtempSync(join(tmpdir(), 'tovrin-pdf-'));
  try {
    const path = join(dir, 'file.pdf');
    writeFileSync(path, bytes);
    return fn(path);
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

/** Each page's size in points, as pdfinfo prints it ("595.28 x 841.89"). */
export function pageSizes(bytes) {
  return withFile(bytes, (path) => {
    const out = execFileSync('pdfinfo', ['-f', '1', '-l', '9999', path], { encoding: 'utf8' });
    return [...out.matchAll(/^Page\s+\d+ size:\s+([\d.]+ x [\d.]+) pts/gm)].map((m) => m[1]);
  });
}

/** A page drawn in grey at `dpi` by pdftoppm: its width, height and one byte per pixel. */
function greyPage(bytes, page, dpi) {
  return withFile(bytes, (path) => {
    const stem = join(path, '..', 'page');
    execFileSync('pdftoppm', ['-gray', '-r', String(dpi), '-f', String(page), '-l', String(page), '-singlefile', path, stem]);
    const pgm = readFileSync(`${stem}.pgm`);
    // P5 header: magic, width, height, maxval, each followed by white space.
    const head = /^P5\s+(\d+)\s+(\d+)\s+(\d+)\s/.exec(pgm.subarray(0, 64).toString('latin1'));
    if (!head) throw new Error('pdftoppm gave no PGM image');
    return { width: Number(head[1]), height: Number(head[2]), pixels: pgm.subarray(head[0].length) };
  });
}

/** Whether a grey pixel counts as ink (darker than near-white). */
const inked = (v) => v < 250;

/** The share of pixels darker than near-white on a page drawn in grey at `dpi`. */
export function inkRatio(bytes, page = 1, dpi = 20) {
  const { pixels } = greyPage(bytes, page, dpi);
  let count = 0;
  for (const v of pixels) if (inked(v)) count += 1;
  return count / Math.max(1, pixels.length);
}

/**
 * The smallest box, in pixels of a page drawn in grey at `dpi`, that holds every inked pixel
 * (left and top inclusive, right and bottom exclusive), or null when the page is blank.
 */
export function inkBox(bytes, page = 1, dpi = 72) {
  const { width, height, pixels } = greyPage(bytes, page, dpi);
  let left = width, top = height, right = 0, bottom = 0;
  for (let y = 0; y < height; y += 1) {
    for (let x = 0; x < width; x += 1) {
      if (!inked(pixels[y * width + x])) continue;
      left = Math.min(left, x); right = Math.max(right, x + 1);
      top = Math.min(top, y); bottom = Math.max(bottom, y + 1);
    }
  }
  return right === 0 ? null : { left, top, right, bottom };
}

export const pdfText = (bytes) =>
  withFile(bytes, (path) => execFileSync('pdftotext', [path, '-'], { encoding: 'utf8' }));

/** The text in the order it is drawn (pdftotext -raw): a block's lines stay together, whatever stands beside it. */
export const pdfDrawnText = (bytes) =>
  withFile(bytes, (path) => execFileSync('pdftotext', ['-raw', path, '-'], { encoding: 'utf8' }));

/** The fonts pdffonts lists: name, whether embedded and whether a subset. */
export function pdfFonts(bytes) {
  return withFile(bytes, (path) => {
    const out = execFileSync('pdffonts', [path], { encoding: 'utf8' });
    return out.split('\n').slice(2).filter((l) => l.trim() !== '').map((l) => {
      const cols = l.trim().split(/\s+/);
      return { name: cols[0], embedded: cols[cols.length - 5] === 'yes', subset: cols[cols.length - 4] === 'yes' };
    });
  });
}

/** A page of a PDF as JPEG bytes, rasterised by pdftoppm (a stand-in for the browser's canvas). */
export function pageJpeg(bytes, page, dpi = 30) {
  return withFile(bytes, (path) => {
    const stem = join(path, '..', 'jpeg');
    execFileSync('pdftoppm', ['-jpeg', '-r', String(dpi), '-f', String(page), '-l', String(page), '-singlefile', path, stem]);
    return new Uint8Array(readFileSync(`${stem}.jpg`));
  });
}
