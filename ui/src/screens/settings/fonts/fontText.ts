// The texts of the Fonts tab: weight names, the file check, the import card's summary and the
// faces' "Used by" cells.
import type { FontInfo, UserFont } from '../../../app/records';
import { TEMPLATE_CATALOGUE } from '../../../pdf/templates/catalogue';

const WEIGHT_NAMES: Readonly<Record<number, string>> = {
  100: 'Thin',
  200: 'ExtraLight',
  300: 'Light',
  400: 'Regular',
  500: 'Medium',
  600: 'SemiBold',
  700: 'Bold',
  800: 'ExtraBold',
  900: 'Black',
};

export const weightLabel = (weight: number, italic = false): string =>
  `${WEIGHT_NAMES[weight] ?? String(weight)}${italic ? ' Italic' : ''}`;

export const LISTED_WEIGHTS = [100, 200, 300, 400, 500, 600, 700, 800, 900] as const;

/** The weight select's choices: the nine listed weights, and the current one where it is not among them. */
export function weightChoices(current: number): number[] {
  const list: number[] = [...LISTED_WEIGHTS];
  if (!list.includes(current)) list.push(current);
  return list.sort((a, b) => a - b);
}

export const MAX_FONT_FILE_BYTES = 16 * 1024 * 1024;

/** The page's own check of a font file's first four bytes: null when it may go to the core. */
export function checkFontFile(bytes: Uint8Array): string | null {
  const sig = bytes.length >= 4 ? String.fromCharCode(bytes[0], bytes[1], bytes[2], bytes[3]) : '';
  if (sig === '\u0000\u0001\u0000\u0000' || sig === 'true' || sig === 'OTTO' || sig === 'wOFF') return null;
  if (sig === 'wOF2') {
    return 'WOFF2 cannot be used: it embeds in a PDF without glyph outlines (invisible text). Import the TTF, OTF or WOFF file instead.';
  }
  if (sig === 'ttcf') return 'Font collections (.ttc) are not supported. Import a single TTF or OTF file.';
  return 'This is not a TrueType, OpenType or WOFF font file.';
}

/** "Acme-Bold.woff · WOFF (unpacked) · 42 KB · 310 glyphs · full basic Latin · has ₹" */
export function inspectionLine(fileName: string, info: FontInfo): string {
  const source = info.sourceFormat.toUpperCase();
  return [
    fileName,
    source === 'WOFF' ? `${source} (unpacked)` : source,
    `${Math.round(info.size / 1024)} KB`,
    `${info.numGlyphs} glyphs`,
    info.hasBasicLatin ? 'full basic Latin' : 'incomplete basic Latin',
    info.hasRupee ? 'has ₹' : 'no ₹',
  ].join(' · ');
}

export const fontDisplayName = (f: Pick<UserFont, 'fullName' | 'familyName'>): string => f.fullName || f.familyName;

/** The names of the templates drawn with a face, in catalogue order. */
export const templatesUsingFace = (face: string): string =>
  TEMPLATE_CATALOGUE.filter((t) => t.faces.includes(face))
    .map((t) => t.name)
    .join(', ');
