// The catalogue faces a page or worker has loaded so far, and the faces a render asked for that
// were not loaded yet. Faces load only when a render needs them (the template's faces, and the
// fallback faces of the characters its texts hold); once loaded they stay for later renders.

import { catalogueFamily, faceKey, fallbackChain, familyFaces, pickFace } from './catalogue';
import type { ParsedFont } from './parsedFont';

/** A face of the catalogue as the renderer registers it: family, weight and style, and its file. */
export interface CatalogueFaceRef {
  family: string;
  weight: number;
  style: 'normal' | 'italic';
  /** Folder and file name under the font base ("jost/Jost-Regular.ttf"). */
  path: string;
}

const fontsByPath = new Map<string, ParsedFont>();
const loadedKeys = new Set<string>();
const wanted = new Map<string, CatalogueFaceRef>();
let discovering = 0;

const faceRefs = new Map<string, Readonly<CatalogueFaceRef> | null>();
const refKeys = new WeakMap<CatalogueFaceRef, string>();
/** Counts the changes of the loaded faces: what was measured with the faces of one count stands while it holds. */
let generation = 0;

/** The catalogue face that draws a family at a weight and style, or none (no such family or style); the catalogue is fixed, so each is found once. */
export function catalogueFace(family: string, weight: number, italic: boolean): Readonly<CatalogueFaceRef> | undefined {
  const key = `${family}|${weight}|${italic ? 1 : 0}`;
  let ref = faceRefs.get(key);
  if (ref === undefined) {
    const fam = catalogueFamily(family);
    const face = fam ? pickFace(familyFaces(fam), weight, italic ? 'italic' : 'normal') : undefined;
    ref = fam && face ? Object.freeze({ family, weight: face.fontWeight, style: face.fontStyle, path: `${fam.folder}/${face.file}` }) : null;
    faceRefs.set(key, ref);
  }
  return ref ?? undefined;
}

export function refKey(ref: CatalogueFaceRef): string {
  let key = refKeys.get(ref);
  if (key === undefined) {
    key = faceKey(ref.family, ref.weight, ref.style);
    refKeys.set(ref, key);
  }
  return key;
}

export const isLoaded = (ref: CatalogueFaceRef): boolean => loadedKeys.has(refKey(ref));

/** The count of changes of the loaded faces so far. */
export const loadedGeneration = (): number => generation;

/** The parsed font of a loaded catalogue file. */
export const loadedFile = (path: string): ParsedFont | undefined => fontsByPath.get(path);

export function markLoaded(ref: CatalogueFaceRef, font: ParsedFont): void {
  fontsByPath.set(ref.path, font);
  loadedKeys.add(refKey(ref));
  generation += 1;
}

export const loadedFaceCount = (): number => loadedKeys.size;

/** Forgets every loaded face (tests start over with it). */
export function forgetLoadedFaces(): void {
  fontsByPath.clear();
  loadedKeys.clear();
  wanted.clear();
  generation += 1;
}

/** While `discovering`, a face that is not loaded is noted here instead of failing the measure. */
export const isDiscovering = (): boolean => discovering > 0;

export function want(ref: CatalogueFaceRef): void {
  wanted.set(refKey(ref), ref);
}

export const hasWanted = (): boolean => wanted.size > 0;

/** A render stopped because it needs faces that are not loaded yet (see takeWanted). */
export class FacesWanted extends Error {
  constructor() {
    super('The render needs fonts that are not loaded yet');
    this.name = 'FacesWanted';
  }
}

export function takeWanted(): CatalogueFaceRef[] {
  const out = [...wanted.values()];
  wanted.clear();
  return out;
}

/** Runs a render during which faces that are not loaded are noted, not fatal. */
export async function discoveringFaces<T>(fn: () => Promise<T>): Promise<T> {
  discovering += 1;
  try {
    return await fn();
  } finally {
    discovering -= 1;
    if (discovering === 0) wanted.clear();
  }
}

/**
 * The families the renderer is given for a text: its own family, then the fallback families whose
 * face at that weight and style is loaded. Every family the measurer chose for a character of the
 * render's texts is loaded, and a loaded family earlier in the chain lacks that character, so the
 * renderer picks the very font the measurer measured with; and it never loads a face on its own.
 */
export function drawingFamilies(family: string, weight: number, italic: boolean): string[] {
  const [own, ...fallbacks] = fallbackChain(family);
  const out = [own];
  for (const f of fallbacks) {
    const ref = catalogueFace(f, weight, italic);
    if (ref && isLoaded(ref)) out.push(f);
  }
  return out;
}
