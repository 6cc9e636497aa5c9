// Substitutable faces, the user-font registry and the face-to-family map of a render.

import { SUBSTITUTABLE_FACES, type RenderPrefs, type SubstitutableFace } from './renderPrefs';

export const substitutableFaces = SUBSTITUTABLE_FACES;
export const SUBSTITUTABLE_FACES_LIST: readonly SubstitutableFace[] = SUBSTITUTABLE_FACES;
export const FACE_SUBSTITUTES: Readonly<Record<SubstitutableFace, string>> = {
  Now: 'Jost',
  Gotham: 'Montserrat',
  'Open Sauce One': 'Poppins',
};

export interface UserFont {
  face: string;
  weight: number;
  italic: boolean;
  contentName: string;
  bytes: Uint8Array;
}

export interface FontSourceSpec {
  id: string;
  weight: number;
  style: 'normal' | 'italic';
  bytes: Uint8Array;
}

const registry = {
  fonts: new Map<string, UserFont>(),
  families: new Map<string, UserFont[]>(),
};

let familyMap: Map<string, string> | null = null;

export function userFamilyKey(face: string, contentNames: readonly string[]): string {
  return `user:${face}:${[...contentNames].sort().map((n) => n.slice(0, 8)).join('-')}`;
}

export function recordUserFont(font: UserFont): void {
  registry.fonts.set(font.contentName, font);
}

export const userFontByName = (contentName: string): UserFont | undefined => registry.fonts.get(contentName);

export function recordUserFamily(key: string, fonts: readonly UserFont[]): void {
  for (const f of fonts) recordUserFont(f);
  registry.families.set(key, [...fonts]);
}

export const isUserFamilyRegistered = (key: string): boolean => registry.families.has(key);

export function userFontSources(key: string): FontSourceSpec[] {
  const fonts = registry.families.get(key);
  if (!fonts) return [];
  const sources: FontSourceSpec[] = fonts.map((f) => ({
    id: f.contentName, weight: f.weight, style: f.italic ? 'italic' : 'normal', bytes: f.bytes,
  }));
  const weights: number[] = [];
  for (const f of fonts) if (!weights.includes(f.weight)) weights.push(f.weight);
  for (const w of weights) {
    if (fonts.some((f) => f.weight === w && f.italic)) continue;
    const normal = fonts.find((f) => f.weight === w && !f.italic);
    if (normal) sources.push({ id: normal.contentName, weight: w, style: 'italic', bytes: normal.bytes });
  }
  return sources;
}

export function jobFontFamilies(fonts: RenderPrefs['fonts']): Map<string, string> | null {
  if (!fonts) return null;
  const map = new Map<string, string>();
  for (const face of SUBSTITUTABLE_FACES) {
    const list = fonts[face];
    if (!list || list.length === 0) continue;
    const missing = list.filter((n) => !registry.fonts.has(n)).length;
    if (missing > 0) throw new Error(`The font imported for ${face} is not loaded in the renderer (${missing} file(s) missing).`);
    const key = userFamilyKey(face, list);
    if (!registry.families.has(key)) throw new Error(`The font set for ${face} was not registered as a family.`);
    map.set(face, key);
  }
  return map.size > 0 ? map : null;
}

export async function withUserFamilies<T>(map: Map<string, string> | null, task: () => Promise<T>): Promise<T> {
  const previous = familyMap;
  familyMap = map && map.size > 0 ? map : null;
  try {
    return await task();
  } finally {
    familyMap = previous;
  }
}

/** The family that draws a face in the render in progress. */
export function resolveFace(face: string): string {
  const user = familyMap?.get(face);
  if (user) return user;
  return (FACE_SUBSTITUTES as Record<string, string>)[face] ?? face;
}

export function fontKindError(bytes: Uint8Array): string | null {
  if (bytes.length < 4) return 'This is not a TrueType or OpenType font file.';
  const sig = String.fromCharCode(bytes[0], bytes[1], bytes[2], bytes[3]);
  if ((bytes[0] === 0 && bytes[1] === 1 && bytes[2] === 0 && bytes[3] === 0) || sig === 'true' || sig === 'OTTO') return null;
  if (sig === 'wOF2') return 'WOFF2 fonts embed without glyph outlines (invisible text in the PDF). Use the TTF or OTF file.';
  if (sig === 'wOFF') return 'A WOFF file must be converted to TTF/OTF first (the importer does this).';
  if (sig === 'ttcf') return 'Font collections (.ttc) are not supported. Use a single TTF or OTF file.';
  return 'This is not a TrueType or OpenType font file.';
}
