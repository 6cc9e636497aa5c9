// The catalogue of fonts the executable carries (built from the font packages
// by scripts/build-fonts.mjs; the same document is served as /fonts/manifest.json).

import catalogueJson from './fontCatalogue.json';

export interface CatalogueFont {
  file: string;
  weight: number;
  style: 'normal' | 'italic';
  sha256: string;
  fsType: number;
  upm: number;
  ascent: number;
  descent: number;
  lineGap: number;
  capHeight: number;
  xHeight: number;
  hasRupee: boolean;
  hasTabularNums: boolean;
}

export interface CatalogueFamily {
  family: string;
  folder: string;
  license: string;
  licenseFile: string;
  fonts: CatalogueFont[];
  /** The characters every font of the family has: hexadecimal code points and ranges ("20-7e,a0"). */
  coverage: string;
}

export interface FontCatalogue {
  version: number;
  /** Where a character that a text's own family lacks goes, in this order. */
  fallbackFamilies: string[];
  families: CatalogueFamily[];
}

export const fontCatalogue = catalogueJson as FontCatalogue;

export const fallbackFamilies: readonly string[] = fontCatalogue.fallbackFamilies;

export function fallbackChain(family: string): string[] {
  return [family, ...fallbackFamilies.filter((f) => f !== family)];
}

export const catalogueFamily = (family: string): CatalogueFamily | undefined =>
  fontCatalogue.families.find((f) => f.family === family);

const coverageByFamily = new Map<string, Uint32Array>();

/** The sorted range bounds of a family's coverage, start and end by pairs. */
function coverageRanges(family: CatalogueFamily): Uint32Array {
  let ranges = coverageByFamily.get(family.family);
  if (!ranges) {
    const parts = family.coverage ? family.coverage.split(',') : [];
    ranges = new Uint32Array(parts.length * 2);
    parts.forEach((part, i) => {
      const [a, b = a] = part.split('-');
      ranges![2 * i] = parseInt(a, 16);
      ranges![2 * i + 1] = parseInt(b, 16);
    });
    coverageByFamily.set(family.family, ranges);
  }
  return ranges;
}

/** Whether every font of a catalogue family has a glyph for a code point (known without loading it). */
export function familyCovers(family: string, cp: number): boolean {
  const fam = catalogueFamily(family);
  if (!fam) return false;
  const r = coverageRanges(fam);
  let lo = 0;
  let hi = r.length / 2 - 1;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (cp < r[2 * mid]) hi = mid - 1;
    else if (cp > r[2 * mid + 1]) lo = mid + 1;
    else return true;
  }
  return false;
}

export interface Face {
  file: string;
  fontWeight: number;
  fontStyle: 'normal' | 'italic';
}

/** The faces of a family: its fonts, then a normal font declared italic for each weight without an italic. */
export function facesOf<T extends { weight: number; style: 'normal' | 'italic' }>(fonts: readonly T[]): Array<{ font: T; fontWeight: number; fontStyle: 'normal' | 'italic' }> {
  const faces = fonts.map((font) => ({ font, fontWeight: font.weight, fontStyle: font.style }));
  const weights: number[] = [];
  for (const f of fonts) if (!weights.includes(f.weight)) weights.push(f.weight);
  for (const w of weights) {
    if (fonts.some((f) => f.weight === w && f.style === 'italic')) continue;
    const normal = fonts.find((f) => f.weight === w && f.style === 'normal');
    if (normal) faces.push({ font: normal, fontWeight: w, fontStyle: 'italic' });
  }
  return faces;
}

export function familyFaces(family: CatalogueFamily): Face[] {
  return facesOf(family.fonts).map(({ font, fontWeight, fontStyle }) => ({ file: font.file, fontWeight, fontStyle }));
}

export const faceKey = (family: string, weight: number, style: string): string => `${family}|${weight}|${style}`;

/** CSS-like choice of a face by weight among the faces of the wanted style. */
export function pickFace<T extends { fontWeight: number; fontStyle: string }>(faces: readonly T[], weight: number, style: string): T | undefined {
  const styled = faces.filter((f) => f.fontStyle === style);
  if (styled.length === 0) return undefined;
  const exact = styled.find((f) => f.fontWeight === weight);
  if (exact) return exact;
  const lighter = styled.filter((f) => f.fontWeight < weight);
  const heavier = styled.filter((f) => f.fontWeight > weight);
  const heaviest = (list: T[]) => list.reduce<T | undefined>((a, f) => (!a || f.fontWeight > a.fontWeight ? f : a), undefined);
  const lightest = (list: T[]) => list.reduce<T | undefined>((a, f) => (!a || f.fontWeight < a.fontWeight ? f : a), undefined);
  if (weight >= 400 && weight <= 500) {
    return lightest(heavier.filter((f) => f.fontWeight <= 500)) ?? heaviest(lighter) ?? lightest(heavier.filter((f) => f.fontWeight > 500));
  }
  if (weight < 400) return heaviest(lighter) ?? lightest(heavier);
  return lightest(heavier) ?? heaviest(lighter);
}

export function isTrueTypeFile(bytes: Uint8Array): boolean {
  if (bytes.length < 4) return false;
  if (bytes[0] === 0 && bytes[1] === 1 && bytes[2] === 0 && bytes[3] === 0) return true;
  return String.fromCharCode(bytes[0], bytes[1], bytes[2], bytes[3]) === 'true';
}

/** Vertical metrics of a catalogue family at a weight and style (for the chrome's line height). */
export function catalogueMetrics(family: string, weight: number, style: string): CatalogueFont | undefined {
  const fam = catalogueFamily(family);
  if (!fam || fam.fonts.length === 0) return undefined;
  return (
    fam.fonts.find((f) => f.weight === weight && f.style === style) ??
    fam.fonts.find((f) => f.weight === weight) ??
    fam.fonts.find((f) => f.style === style) ??
    fam.fonts[0]
  );
}
