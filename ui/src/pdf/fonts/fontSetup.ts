// Registration and loading of the catalogue and of user fonts with the PDF
// renderer's font store, and the start-up check of the catalogue files.

import { Font } from '@react-pdf/renderer';
import { faceKey, familyFaces, fontCatalogue, isTrueTypeFile } from './catalogue';
import { isLoaded, markLoaded, type CatalogueFaceRef } from './loadedFaces';
import { createMeasurer, hyphenateWord, parseFontBytes, setMeasurer, type ParsedFont } from './measurer';
import {
  fontKindError, recordUserFamily, recordUserFont, userFamilyKey, userFontByName, userFontSources,
  isUserFamilyRegistered, SUBSTITUTABLE_FACES_LIST, type UserFont,
} from '../model/userFonts';
import type { RenderPrefs } from '../model/renderPrefs';

/** The renderer's font store as this code uses it. */
export interface RendererFontStore {
  register(data: { family: string; fonts: Array<{ src: string; fontWeight: number; fontStyle: string }> }): void;
  registerHyphenationCallback(cb: (word: string) => string[]): void;
  load(descriptor: { fontFamily: string; fontWeight: number; fontStyle: string }): Promise<void>;
  getFont(descriptor: { fontFamily: string; fontWeight: number; fontStyle: string }): { data: unknown; loadResultPromise?: Promise<void> | null };
}

const store = Font as unknown as RendererFontStore;

const state = {
  catalogueRegistered: false,
  base: '/fonts',
  fetchBytes: null as unknown as ByteFetcher,
  userFamilies: [] as string[],
  loaded: new Set<string>(),
  loadChain: Promise.resolve() as Promise<unknown>,
};

/** Splits words after a hyphen-minus, the way the planner's line wrapping does. */
export const hyphenationRule = (word: string): string[] => hyphenateWord(word);

/**
 * The renderer loads a font from a file path (Node) or from an absolute URL;
 * on a page or in a worker a root-relative base such as "/fonts" is resolved
 * against the page's address.
 */
export function fontSourceBase(basePath: string): string {
  const loc = (globalThis as { location?: { href: string } }).location;
  const inNode = typeof process !== 'undefined' && Boolean(process.versions?.node);
  if (!loc || inNode || /^[a-z][\w+.-]*:/i.test(basePath) || !basePath.startsWith('/')) return basePath;
  return new URL(basePath, loc.href).href.replace(/\/$/, '');
}

export function registerFonts(basePath: string): void {
  if (state.catalogueRegistered) return;
  basePath = fontSourceBase(basePath);
  for (const fam of fontCatalogue.families) {
    store.register({
      family: fam.family,
      fonts: familyFaces(fam).map((f) => ({ src: `${basePath}/${fam.folder}/${f.file}`, fontWeight: f.fontWeight, fontStyle: f.fontStyle })),
    });
  }
  store.registerHyphenationCallback(hyphenationRule);
  state.catalogueRegistered = true;
}

interface GlyphCacheFont extends ParsedFont {
  _glyphs: Record<number, unknown>;
  getGlyph(id: number): { _decode?: () => { components?: Array<{ glyphID: number }> } | null };
  directory?: { tables?: Record<string, { offset: number; length: number } | undefined> };
  loca?: { offsets?: ArrayLike<number> };
  stream?: { buffer?: Uint8Array };
}

// Composite glyph records of the 'glyf' table.
const ARG_1_AND_2_ARE_WORDS = 0x0001;
const WE_HAVE_A_SCALE = 0x0008;
const MORE_COMPONENTS = 0x0020;
const WE_HAVE_AN_X_AND_Y_SCALE = 0x0040;
const WE_HAVE_A_TWO_BY_TWO = 0x0080;
const GLYPH_HEADER_BYTES = 10;

/**
 * The glyph ids that composite glyphs use as components, read from the 'glyf' table's records
 * without decoding any outline; null when the font's tables cannot be read that way.
 */
export function compositeComponentIds(parsedFont: unknown): Set<number> | null {
  const font = parsedFont as GlyphCacheFont;
  const glyf = font.directory?.tables?.glyf;
  const offsets = font.loca?.offsets;
  const bytes = font.stream?.buffer;
  if (!glyf || !offsets || !bytes || offsets.length < font.numGlyphs + 1) return null;
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  const end = Math.min(bytes.byteLength, glyf.offset + glyf.length);
  const components = new Set<number>();
  for (let id = 0; id < font.numGlyphs; id += 1) {
    const start = glyf.offset + offsets[id];
    if (offsets[id + 1] <= offsets[id] || start + GLYPH_HEADER_BYTES > end) continue;
    if (view.getInt16(start) >= 0) continue;
    let pos = start + GLYPH_HEADER_BYTES;
    let flags = MORE_COMPONENTS;
    while (flags & MORE_COMPONENTS) {
      if (pos + 4 > end) return null;
      flags = view.getUint16(pos);
      components.add(view.getUint16(pos + 2));
      pos += 4 + (flags & ARG_1_AND_2_ARE_WORDS ? 4 : 2);
      if (flags & WE_HAVE_A_SCALE) pos += 2;
      else if (flags & WE_HAVE_AN_X_AND_Y_SCALE) pos += 4;
      else if (flags & WE_HAVE_A_TWO_BY_TWO) pos += 8;
    }
  }
  return components;
}

/** The same ids found by decoding every glyph (fonts whose tables cannot be read directly). */
function decodedComponentIds(font: GlyphCacheFont): Set<number> {
  const components = new Set<number>();
  const saved = font._glyphs;
  font._glyphs = {};
  try {
    for (let id = 0; id < font.numGlyphs; id += 1) {
      const decoded = font.getGlyph(id)._decode?.();
      if (decoded?.components) for (const c of decoded.components) components.add(c.glyphID);
    }
  } finally {
    font._glyphs = saved;
  }
  return components;
}

/**
 * Loads every glyph that serves as a component of a composite glyph through a
 * code point that maps to it, before any text is laid out, so that subsetting
 * keeps the text of those glyphs extractable.
 */
export function preloadCompositeGlyphs(parsedFont: unknown): void {
  const font = parsedFont as GlyphCacheFont;
  if (!font || typeof font.getGlyph !== 'function' || !font._glyphs) return;
  const components = compositeComponentIds(font) ?? decodedComponentIds(font);
  if (components.size === 0) return;
  const chosen = new Map<number, number>();
  const codePoints = [...font.characterSet].sort((a, b) => a - b);
  for (const cp of codePoints) {
    if (cp >= 0xe000 && cp <= 0xf8ff) continue;
    const gid = font.glyphForCodePoint(cp).id;
    if (components.has(gid) && !chosen.has(gid)) chosen.set(gid, cp);
  }
  for (const cp of chosen.values()) font.glyphForCodePoint(cp);
}

/**
 * Hands a parsed catalogue font to the renderer's store for a face, as if the store had loaded it:
 * the file is fetched and parsed once, here, and the measurer measures with the very object the
 * renderer draws with.
 */
function installFace(ref: CatalogueFaceRef, font: ParsedFont): void {
  const source = store.getFont({ fontFamily: ref.family, fontWeight: ref.weight, fontStyle: ref.style });
  source.data = font;
  source.loadResultPromise = Promise.resolve();
  markLoaded(ref, font);
}

/** The problem with a catalogue file's bytes, if any. */
function fileProblem(path: string, bytes: Uint8Array): string | null {
  if (!isTrueTypeFile(bytes)) return `${path}: not a TrueType font`;
  if (bytes.length <= 10_240) return `${path}: only ${bytes.length} bytes`;
  return null;
}

const parsedFiles = new Map<string, ParsedFont>();

function parseChecked(path: string, bytes: Uint8Array): ParsedFont {
  const problem = fileProblem(path, bytes);
  if (problem) throw new Error(fontProblemsMessage([problem]));
  const font = parseFontBytes(bytes);
  preloadCompositeGlyphs(font);
  return font;
}

/** Loads catalogue faces (each file fetched, checked and parsed once); a failed file is tried again next time. */
export function loadFaces(refs: readonly CatalogueFaceRef[]): Promise<void> {
  const work = state.loadChain.catch(() => undefined).then(async () => {
    const todo = refs.filter((r) => !isLoaded(r));
    const problems: string[] = [];
    await Promise.all([...new Set(todo.map((r) => r.path))].filter((p) => !parsedFiles.has(p)).map(async (rel) => {
      const path = `${state.base}/${rel}`;
      try {
        const bytes = await state.fetchBytes(path);
        const problem = fileProblem(path, bytes);
        if (problem) problems.push(problem);
        else parsedFiles.set(rel, parseChecked(path, bytes));
      } catch (e) {
        problems.push(`${path}: ${e instanceof Error ? e.message : String(e)}`);
      }
    }));
    if (problems.length > 0) throw new Error(fontProblemsMessage(problems));
    for (const ref of todo) installFace(ref, parsedFiles.get(ref.path) as ParsedFont);
  });
  state.loadChain = work;
  return work;
}

/** Loads a catalogue face at once from bytes read at once (Node). */
export function loadFaceNow(ref: CatalogueFaceRef, readBytes: (path: string) => Uint8Array): ParsedFont {
  let font = parsedFiles.get(ref.path);
  if (!font) {
    const path = `${state.base}/${ref.path}`;
    font = parseChecked(path, readBytes(path));
    parsedFiles.set(ref.path, font);
  }
  installFace(ref, font);
  return font;
}

/** Loads the faces of the registered user families that are not loaded yet. */
export function loadFonts(): Promise<void> {
  if (state.userFamilies.length === 0) return Promise.resolve();
  const work = state.loadChain.catch(() => undefined).then(async () => {
    for (const key of state.userFamilies) {
      for (const s of userFontSources(key)) {
        const fk = faceKey(key, s.weight, s.style);
        if (state.loaded.has(fk)) continue;
        const descriptor = { fontFamily: key, fontWeight: s.weight, fontStyle: s.style };
        await store.load(descriptor);
        const parsed = store.getFont(descriptor).data;
        if (parsed) preloadCompositeGlyphs(parsed);
        state.loaded.add(fk);
      }
    }
  });
  state.loadChain = work;
  return work;
}

/** How a user font's bytes become a source the renderer can load. */
export type UserFontSourceMaker = (contentName: string, bytes: Uint8Array) => string | Promise<string>;

function base64(bytes: Uint8Array): string {
  let bin = '';
  for (let i = 0; i < bytes.length; i += 0x8000) bin += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(bin);
}

/**
 * In a page or worker the renderer's store loads fonts by URL and cannot read
 * object URLs, so the bytes travel as a data URL. (Node installs its own maker,
 * see nodeFonts.ts.)
 */
const defaultUserFontSource: UserFontSourceMaker = (_contentName, bytes) => `data:font/ttf;base64,${base64(bytes)}`;

let makeUserFontSource: UserFontSourceMaker = defaultUserFontSource;

export const setUserFontSourceMaker = (maker: UserFontSourceMaker | null): void => {
  makeUserFontSource = maker ?? defaultUserFontSource;
};

export async function registerUserFont(face: string, fonts: readonly UserFont[]): Promise<string> {
  if (fonts.length === 0) throw new Error(`No font files were given for ${face}`);
  for (const f of fonts) {
    const problem = fontKindError(f.bytes);
    if (problem) throw new Error(problem);
  }
  const key = userFamilyKey(face, fonts.map((f) => f.contentName));
  if (state.userFamilies.includes(key)) return key;
  recordUserFamily(key, fonts);
  const srcByName = new Map<string, string>();
  const sources: Array<{ src: string; fontWeight: number; fontStyle: string }> = [];
  for (const s of userFontSources(key)) {
    let src = srcByName.get(s.id);
    if (!src) {
      src = await makeUserFontSource(s.id, s.bytes);
      srcByName.set(s.id, src);
    }
    sources.push({ src, fontWeight: s.weight, fontStyle: s.style });
  }
  store.register({ family: key, fonts: sources });
  state.userFamilies.push(key);
  await loadFonts();
  return key;
}

export async function registerJobFonts(prefs: RenderPrefs, delivered: readonly UserFont[] = []): Promise<void> {
  for (const f of delivered) recordUserFont(f);
  for (const face of SUBSTITUTABLE_FACES_LIST) {
    const list = prefs.fonts?.[face];
    if (!list || list.length === 0) continue;
    const fonts = list.map((name) => userFontByName(name));
    if (fonts.some((f) => !f)) throw new Error(`The font imported for ${face} was not delivered to the renderer`);
    const key = userFamilyKey(face, list);
    if (isUserFamilyRegistered(key) && state.userFamilies.includes(key)) continue;
    await registerUserFont(face, fonts as UserFont[]);
  }
}

export type ByteFetcher = (path: string) => Promise<Uint8Array>;

/** Checks every catalogue file (the loading checks each file the same way when it is first needed). */
export async function preflightFonts(fetchBytes: ByteFetcher, basePath: string): Promise<string[]> {
  const problems: string[] = [];
  for (const fam of fontCatalogue.families) {
    for (const font of fam.fonts) {
      const path = `${basePath}/${fam.folder}/${font.file}`;
      try {
        const problem = fileProblem(path, await fetchBytes(path));
        if (problem) problems.push(problem);
      } catch (e) {
        problems.push(`${path}: ${e instanceof Error ? e.message : String(e)}`);
      }
    }
  }
  return problems;
}

export function fontProblemsMessage(problems: readonly string[]): string {
  const more = problems.length > 3 ? ` (and ${problems.length - 3} more)` : '';
  return `The PDF fonts could not be loaded, so the invoice cannot be rendered: ${problems.slice(0, 3).join('; ')}${more}. Reinstall the app if this persists.`;
}

export interface RenderingOptions {
  base?: string;
  fetchBytes?: ByteFetcher;
}

const defaultFetch: ByteFetcher = async (path) => {
  const response = await fetch(path);
  if (!response.ok) throw new Error(`HTTP ${response.status}`);
  return new Uint8Array(await response.arrayBuffer());
};

let startup: Promise<void> | null = null;

/**
 * Registers the catalogue with the renderer and installs the measurer. No font is fetched here:
 * each face is fetched, checked and parsed when a render first needs it (loadFaces), so a render
 * costs only the faces of its template and of the scripts its texts are written in.
 * `readNow`, where the platform can read a file at once (Node), lets measuring outside a render
 * load a face on the spot. One start-up at a time; a failed one is forgotten.
 */
export function initRendering(options: RenderingOptions & { readNow?: (path: string) => Uint8Array } = {}): Promise<void> {
  if (startup) return startup;
  const base = options.base ?? '/fonts';
  state.base = base;
  state.fetchBytes = options.fetchBytes ?? defaultFetch;
  const readNow = options.readNow;
  const run = (async () => {
    registerFonts(base);
    setMeasurer(createMeasurer(readNow ? (ref) => loadFaceNow(ref, readNow) : undefined));
  })();
  startup = run;
  run.catch(() => {
    if (startup === run) startup = null;
  });
  return run;
}

export const initBrowserRendering = initRendering;

export const resetBrowserRendering = (): void => {
  startup = null;
};
