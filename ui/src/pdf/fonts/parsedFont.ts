// The parsed-font shape shared by the measurer and the user-font families.

/** The parts of a parsed font the measurer uses (a fontkit font). */
export interface ParsedFont {
  unitsPerEm: number;
  numGlyphs: number;
  characterSet: number[];
  hasGlyphForCodePoint(cp: number): boolean;
  glyphForCodePoint(cp: number): { id: number };
  layout(text: string, features?: unknown, script?: unknown, language?: unknown, direction?: string): {
    positions: Array<{ xAdvance: number; yOffset?: number }>;
    glyphs?: Array<{ cbox: { minY: number; maxY: number }; codePoints?: number[] }>;
  };
  ascent: number;
  descent: number;
  lineGap: number;
}
