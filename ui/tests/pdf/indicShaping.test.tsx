// Words of the scripts of India come out of the shaper as the glyphs HarfBuzz gives, at its
// offsets (the ra-phala below a Bengali conjunct, the Odia reph above the consonant after it),
// and the PDF draws every glyph at its offset: the ink of each word fills the box those glyphs
// make, seen on a page rasterised by pdftoppm.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import * as fontkit from 'fontkit';
import { Document, Page, Text } from '@react-pdf/renderer';
import { renderCore } from '../../src/pdf/audit/renderCore';
import { loadFaces } from '../../src/pdf/fonts/fontSetup';
import { catalogueFace } from '../../src/pdf/fonts/loadedFaces';
import { NODE_FONTS_DIR } from '../../src/pdf/fonts/nodeFonts';
import { inkBox } from '../../scripts/popplerFacts.mjs';
import { fonts } from './setup';

interface Shaped {
  id: number;
  xAdvance: number;
  xOffset: number;
  yOffset: number;
}

// hb-shape --no-glyph-names --no-clusters <Regular face> <word>, HarfBuzz 6.0.0: glyph id,
// @x,y offset (when not zero) and +advance, in font units.
const HARFBUZZ: ReadonlyArray<readonly [family: string, word: string, glyphs: string]> = [
  ['Noto Sans Bengali', 'শ্রী', '246+726|281@-716,-25+0|61+266'],
  ['Noto Sans Bengali', 'স্ত্র', '251+667|305@-613,-138+0'],
  ['Noto Sans Bengali', 'বস্ত্রালয়', '47+596|251+667|305@-613,-138+0|59+266|52+731|50+626|57@-396,108+0'],
  ['Noto Sans Bengali', 'দুর্গা', '42+553|382@-143,0+0|27+646|132@-150,0+0|59+266'],
  ['Noto Sans Bengali', 'ক্র', '154+862|346@-200,0+0|320@-370,0+0'],
  ['Noto Sans Bengali', 'ৰাজ্যিক', '90+596|59+266|60+266|32+862|133+270|25+807'],
  ['Noto Sans Oriya', 'ଶ୍ରୀ', '134+741|62+313'],
  ['Noto Sans Oriya', 'ଷ୍ଟୋର୍ସ', '69+534|359+848|59+201|52+695|81@-459,0+0'],
  ['Noto Sans Oriya', 'ର୍କି', '866+752|388@-785,0+0'],
  ['Noto Sans Oriya', 'ସ୍ତ୍ର', '368+658'],
  ['Noto Sans Oriya', 'ଜଗନ୍ନାଥ', '862+752|22+741|324+671|59+201|36+690'],
  ['Noto Sans Devanagari', 'ट्रेडर्स', '66+504|505@-34,0+0|40@-15,0+0|68+535|87+676|503+0'],
  ['Noto Sans Kannada', 'ಎಂಟರ್‌ಪ್ರೈಸಸ್', '17+787|6+550|33+815|196+964|3+0|260+792|311+478|56+709|203+1021'],
  ['Noto Sans Tamil', 'ஸ்ரீ', '163+1514'],
  ['Noto Sans Telugu', 'వెంకటేశ్వర', '287+711|6+507|23+522|303+772|55+526|777+458|49+593'],
  ['Noto Sans Gujarati', 'ક્ષેત્ર', '129+717|65+0|219+582'],
  ['Noto Sans Gurmukhi', 'ਕ੍ਰਿਪਾ', '52+259|130+622|37+593|51+235'],
  ['Noto Sans Malayalam', 'ട്രേഡേഴ്സ്', '72+595|162+244|33+563|72+595|35+1223|54+654|77+0|58+1223|77+0'],
];

const parseHarfBuzz = (glyphs: string): Shaped[] =>
  glyphs.split('|').map((g) => {
    const m = /^(\d+)(?:@(-?\d+),(-?\d+))?\+(-?\d+)$/.exec(g);
    if (!m) throw new Error(`not a HarfBuzz glyph: ${g}`);
    return { id: Number(m[1]), xOffset: Number(m[2] ?? 0), yOffset: Number(m[3] ?? 0), xAdvance: Number(m[4]) };
  });

interface Font {
  unitsPerEm: number;
  getGlyph(id: number): { bbox: { minX: number; minY: number; maxX: number; maxY: number } };
  layout(text: string, features?: unknown, script?: unknown, language?: unknown, direction?: string): {
    glyphs: Array<{ id: number }>;
    positions: Array<{ xAdvance: number; xOffset: number; yOffset: number }>;
  };
}

const regularFace = (family: string) => {
  const ref = catalogueFace(family, 400, false);
  if (!ref) throw new Error(`no catalogue face for ${family}`);
  return ref;
};

const parsed = new Map<string, Font>();
const fontOf = (family: string): Font => {
  const path = join(NODE_FONTS_DIR, regularFace(family).path);
  let font = parsed.get(path);
  if (!font) {
    font = fontkit.create(readFileSync(path)) as unknown as Font;
    parsed.set(path, font);
  }
  return font;
};

describe('shaping the scripts of India', () => {
  it.each(HARFBUZZ)('%s: %s gives the glyphs and offsets HarfBuzz gives', (family, word, glyphs) => {
    const font = fontOf(family);
    // The renderer shapes these scripts decomposed (NFD); both forms shape alike.
    for (const text of [word, word.normalize('NFD')]) {
      const run = font.layout(text, undefined, undefined, undefined, 'ltr');
      const shaped = run.glyphs.map((g, i) => ({
        id: g.id,
        xAdvance: run.positions[i].xAdvance,
        xOffset: run.positions[i].xOffset,
        yOffset: run.positions[i].yOffset,
      }));
      expect(shaped).toEqual(parseHarfBuzz(glyphs));
    }
  });
});

/** Font size and left edge of the drawn word, in points; the page is rasterised at 72 DPI (a pixel a point). */
const SIZE = 72;
const LEFT = 20;

/** Where the ink of the HarfBuzz glyphs lies, in points from the pen's start on the baseline (y up). */
function expectedInk(font: Font, glyphs: Shaped[]) {
  const box = { minX: Infinity, minY: Infinity, maxX: -Infinity, maxY: -Infinity };
  let pen = 0;
  for (const g of glyphs) {
    const b = font.getGlyph(g.id).bbox;
    if (b.maxX > b.minX) {
      box.minX = Math.min(box.minX, pen + g.xOffset + b.minX);
      box.maxX = Math.max(box.maxX, pen + g.xOffset + b.maxX);
      box.minY = Math.min(box.minY, g.yOffset + b.minY);
      box.maxY = Math.max(box.maxY, g.yOffset + b.maxY);
    }
    pen += g.xAdvance;
  }
  const k = SIZE / font.unitsPerEm;
  return { left: box.minX * k, width: (box.maxX - box.minX) * k, height: (box.maxY - box.minY) * k };
}

describe('drawing the scripts of India', () => {
  beforeAll(async () => {
    await fonts();
    await loadFaces([...new Set(HARFBUZZ.map(([family]) => family))].map(regularFace));
  });

  it.each(HARFBUZZ)('%s: %s is inked where its shaped glyphs lie', async (family, word, glyphs) => {
    const out = await renderCore(
      <Document>
        <Page size={[SIZE * 8, SIZE * 3]} style={{ paddingTop: SIZE / 2, paddingLeft: LEFT }}>
          <Text style={{ fontFamily: family, fontSize: SIZE }}>{word}</Text>
        </Page>
      </Document>,
    );
    const ink = inkBox(out.bytes, 1, 72);
    if (!ink) throw new Error('nothing was drawn');
    const expected = expectedInk(fontOf(family), parseHarfBuzz(glyphs));
    // Within two pixels: the edges of the outlines are anti-aliased.
    expect(Math.abs(ink.left - (LEFT + expected.left))).toBeLessThanOrEqual(2);
    expect(Math.abs(ink.right - ink.left - expected.width)).toBeLessThanOrEqual(2);
    expect(Math.abs(ink.bottom - ink.top - expected.height)).toBeLessThanOrEqual(2);
  });
});
