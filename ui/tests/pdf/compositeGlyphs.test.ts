// The component glyphs of composite glyphs, read straight from the 'glyf' table, against the same
// ids found by decoding every glyph, for every font file the catalogue ships (the Indic faces hold
// thousands of composites).
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { compositeComponentIds } from '../../src/pdf/fonts/fontSetup';
import { parseFontBytes } from '../../src/pdf/fonts/measurer';
import { NODE_FONTS_DIR } from '../../src/pdf/fonts/nodeFonts';

interface DecodingFont {
  numGlyphs: number;
  getGlyph(id: number): { _decode?: () => { components?: Array<{ glyphID: number }> } | null };
}

const files = readdirSync(NODE_FONTS_DIR, { withFileTypes: true })
  .filter((d) => d.isDirectory())
  .flatMap((d) => readdirSync(join(NODE_FONTS_DIR, d.name)).filter((f) => f.endsWith('.ttf')).map((f) => join(d.name, f)));

describe('composite glyph components', () => {
  it('the catalogue ships font files to compare', () => {
    expect(files.length).toBeGreaterThan(30);
  });

  it.each(files)('%s: the table read finds the ids that decoding finds', (file) => {
    const bytes = new Uint8Array(readFileSync(join(NODE_FONTS_DIR, file)));
    const decoded = new Set<number>();
    const font = parseFontBytes(bytes) as unknown as DecodingFont;
    for (let id = 0; id < font.numGlyphs; id += 1) {
      for (const c of font.getGlyph(id)._decode?.()?.components ?? []) decoded.add(c.glyphID);
    }
    const read = compositeComponentIds(parseFontBytes(bytes));
    expect(read).not.toBeNull();
    expect([...(read ?? [])].sort((a, b) => a - b)).toEqual([...decoded].sort((a, b) => a - b));
  });

  it('a font without a glyf table is left to decoding', () => {
    expect(compositeComponentIds({ numGlyphs: 3, directory: { tables: {} }, loca: { offsets: [0, 0, 0, 0] }, stream: { buffer: new Uint8Array(8) } })).toBeNull();
  });
});
