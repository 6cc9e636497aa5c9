// Parsed user fonts, by content name, for the life of the page or worker.

import { pickFace } from './catalogue';
import { userFontSources } from '../model/userFonts';
import type { ParsedFont } from './parsedFont';

const parsedUserFonts = new Map<string, ParsedFont>();
let parser: ((bytes: Uint8Array) => ParsedFont) | null = null;

export const setUserFontParser = (p: (bytes: Uint8Array) => ParsedFont): void => {
  parser = p;
};

/**
 * The font of a user family at a weight and style: a parsed font, null when the
 * family has no face of that style, or 'not-a-user-family'.
 */
export function userFamilyFont(familyKey: string, weight: number, italic: boolean): ParsedFont | null | 'not-a-user-family' {
  const sources = userFontSources(familyKey);
  if (sources.length === 0) return 'not-a-user-family';
  const faces = sources.map((s) => ({ ...s, fontWeight: s.weight, fontStyle: s.style }));
  const face = pickFace(faces, weight, italic ? 'italic' : 'normal');
  if (!face) return null;
  let font = parsedUserFonts.get(face.id);
  if (!font) {
    if (!parser) throw new Error('no font parser installed');
    font = parser(face.bytes);
    parsedUserFonts.set(face.id, font);
  }
  return font;
}
