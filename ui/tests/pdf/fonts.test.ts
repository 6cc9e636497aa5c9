import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { fallbackChain, familyCovers, familyFaces, catalogueFamily, fontCatalogue, pickFace } from '../../src/pdf/fonts/catalogue';
import { breakPieces, hyphenateWord, TEXTS_KEPT, type Measurer } from '../../src/pdf/fonts/measurer';
import { fontProblemsMessage, preflightFonts, registerUserFont } from '../../src/pdf/fonts/fontSetup';
import { NODE_FONTS_DIR } from '../../src/pdf/fonts/nodeFonts';
import { widestWordTexts } from '../../src/pdf/kit/measure';
import { fontKindError, userFamilyKey } from '../../src/pdf/model/userFonts';
import { fonts } from './setup';

let m: Measurer;
beforeAll(async () => {
  m = await fonts();
});

const plexNormal = familyFaces(catalogueFamily('IBM Plex Sans')!);

describe('font catalogue', () => {
  it('holds 18 families and 47 TrueType files with the catalogue names', () => {
    expect(fontCatalogue.families).toHaveLength(18);
    const files = fontCatalogue.families.flatMap((f) => f.fonts.map((x) => `${f.folder}/${x.file}`));
    expect(files).toHaveLength(47);
    expect(files).toContain('noto-sans-oriya/NotoSansOriya-Bold.ttf');
    expect(files).toContain('jost/Jost-Regular.ttf');
    expect(files).toContain('ibm-plex-mono/IBMPlexMono-Italic.ttf');
    for (const f of fontCatalogue.families) expect(f.fonts.every((x) => x.fsType === 0)).toBe(true);
    expect(catalogueFamily('Jost')!.fonts[0].hasRupee).toBe(false);
    expect(catalogueFamily('Inter')!.fonts[0].upm).toBe(2048);
  });

  it('matches the shipped font folder file for file', async () => {
    const { createHash } = await import('node:crypto');
    const manifest = JSON.parse(readFileSync(join(NODE_FONTS_DIR, 'manifest.json'), 'utf8'));
    expect(manifest).toEqual(fontCatalogue);
    for (const fam of fontCatalogue.families) {
      expect(readFileSync(join(NODE_FONTS_DIR, fam.folder, 'OFL.txt'), 'utf8')).toContain('SIL Open Font License');
      for (const f of fam.fonts) {
        expect(createHash('sha256').update(readFileSync(join(NODE_FONTS_DIR, fam.folder, f.file))).digest('hex')).toBe(f.sha256);
      }
    }
  });

  it('lists each family fallback chain without repeating the family', () => {
    const scripts = ['Noto Sans Devanagari', 'Noto Sans Kannada', 'Noto Sans Bengali', 'Noto Sans Tamil', 'Noto Sans Telugu',
      'Noto Sans Gujarati', 'Noto Sans Gurmukhi', 'Noto Sans Malayalam', 'Noto Sans Oriya'];
    expect(fallbackChain('Jost')).toEqual(['Jost', 'IBM Plex Sans', ...scripts]);
    expect(fallbackChain('IBM Plex Sans')).toEqual(['IBM Plex Sans', ...scripts]);
    expect(fallbackChain('Noto Sans Tamil')).toEqual(['Noto Sans Tamil', 'IBM Plex Sans', ...scripts.filter((f) => f !== 'Noto Sans Tamil')]);
  });

  it("knows each family's characters from its coverage, as its fonts have them", () => {
    for (const fam of fontCatalogue.families) {
      const font = m.fontFor(fam.family, fam.fonts[0].weight, fam.fonts[0].style === 'italic')!;
      const sample = [0x41, 0x20b9, 0x0915, 0x0c95, 0x0995, 0x0b95, 0x0c15, 0x0a95, 0x0a15, 0x0d15, 0x0b15, 0x1f600];
      for (const cp of sample) expect([fam.family, cp, familyCovers(fam.family, cp)]).toEqual([fam.family, cp, font.hasGlyphForCodePoint(cp)]);
    }
    expect(familyCovers('Noto Sans Bengali', 0x09f0)).toBe(true); // ৰ, Assamese ra
    expect(familyCovers('No such family', 0x41)).toBe(false);
  });

  it.each([
    [400, 400], [450, 500], [350, 300], [800, 700], [100, 300],
  ])('pickFace among IBM Plex Sans normal faces: %d gives %d', (wanted, got) => {
    expect(pickFace(plexNormal, wanted, 'normal')?.fontWeight).toBe(got);
  });

  it('picks user faces by the CSS rule whatever the registration order', () => {
    const faces = (ws: number[]) => ws.map((fontWeight) => ({ fontWeight, fontStyle: 'normal' }));
    expect(pickFace(faces([300, 100]), 400, 'normal')?.fontWeight).toBe(300);
    expect(pickFace(faces([100, 300]), 400, 'normal')?.fontWeight).toBe(300);
    expect(pickFace(faces([800, 600]), 450, 'normal')?.fontWeight).toBe(600);
    expect(pickFace(faces([400]), 400, 'italic')).toBeUndefined();
  });

  it('gives italic requests a synthetic italic when the family has none', () => {
    const poppins = familyFaces(catalogueFamily('Poppins')!);
    expect(pickFace(poppins, 600, 'italic')).toEqual({ file: 'Poppins-SemiBold.ttf', fontWeight: 600, fontStyle: 'italic' });
    expect(pickFace(plexNormal, 400, 'italic')?.file).toBe('IBMPlexSans-Italic.ttf');
  });
});

describe('text measuring', () => {
  it('falls back glyph by glyph', () => {
    const jostText = m.measureWidth('Fee ', 'Jost', 400, false, 10);
    const rupeeInPlex = m.measureWidth('₹', 'IBM Plex Sans', 400, false, 10);
    expect(m.measureWidth('Fee ₹', 'Jost', 400, false, 10)).toBeCloseTo(jostText + rupeeInPlex, 6);
    expect(m.missing('₹ fee', 'Jost')).toEqual([]);
    const dev = 'नमस्ते';
    expect(m.measureWidth(dev, 'Jost', 400, false, 10)).toBeCloseTo(m.measureWidth(dev, 'Noto Sans Devanagari', 400, false, 10), 6);
    expect(m.missing(`a\u{1F600}b\u00ad\u200d\u{1F600}`)).toEqual([0x1f600]);
    expect(m.missing('line\nbreak\ttab')).toEqual([]);
    const tamil = 'தமிழ்';
    expect(m.measureWidth(tamil, 'Poppins', 700, false, 10)).toBeCloseTo(m.measureWidth(tamil, 'Noto Sans Tamil', 700, false, 10), 6);
    expect(m.missing(`${tamil} ଓଡ଼ିଆ অসমীয়া مرحبا`, 'Poppins')).toEqual([0x645, 0x631, 0x62d, 0x628, 0x627]);
  });

  it('keeps a soft hyphen in the font of the letter before it', () => {
    const a = m.measureWidth('ab\u00adc', 'Jost', 400, false, 10);
    const b = m.measureWidth('ab\u00adc', 'IBM Plex Sans', 400, false, 10);
    expect(a).not.toBeCloseTo(b, 3);
  });

  it('measures letter spacing once per glyph', () => {
    expect(m.measureWidth('', 'IBM Plex Sans', 400, false, 10)).toBe(0);
    const plain = m.measureWidth('abc', 'IBM Plex Sans', 400, false, 10);
    expect(m.measureWidth('abc', 'IBM Plex Sans', 400, false, 10, 1)).toBeCloseTo(plain + 3, 9);
  });

  it('wraps greedily at spaces and after hyphens', () => {
    const style = { face: 'IBM Plex Sans', weight: 400, size: 10 };
    const wk = m.measureWidth('well-known', 'IBM Plex Sans', 400, false, 10);
    const well = m.measureWidth('well-', 'IBM Plex Sans', 400, false, 10);
    expect(m.wrapLines('well-known words', wk + 1, style)).toEqual(['well-known', 'words']);
    expect(m.wrapLines('well-known words', well + 1, style)).toEqual(['well-', 'known', 'words']);
    expect(m.wrapLines('extraordinarily', 10, style)).toEqual(['extraordinarily']);
    expect(m.wrapLines('a- b', m.measureWidth('a-', 'IBM Plex Sans', 400, false, 10) + 0.5, style)).toEqual(['a-', 'b']);
    expect(m.wrapLines('a\u00a0b c', 1, style)).toEqual(['a\u00a0b', 'c']);
  });

  it('cuts pieces the way the renderer hyphenates words', () => {
    expect(breakPieces('well-known words')).toEqual(['well-', 'known ', 'words']);
    expect(breakPieces('a- b')).toEqual(['a- ', 'b']);
    expect(hyphenateWord('co-op-run')).toEqual(['co-', 'op-', 'run']);
    expect(hyphenateWord('end-')).toEqual(['end-']);
    expect(hyphenateWord('plain')).toEqual(['plain']);
  });

  // A new note at every render (typing) measures texts never seen before: the caches start over when
  // full instead of growing with every text, and a text measured again measures the same.
  it('keeps at most TEXTS_KEPT texts in each cache while new texts are measured', () => {
    const samples: Array<[string, string, number]> = [['Fee ₹1,250.00', 'Jost', 400], ['श्री गणेश ट्रेडर्स', 'IBM Plex Sans', 700], ['ஸ்ரீ லக்ஷ்மி', 'Open Sans', 700]];
    const before = samples.map(([t, face, weight]) => m.measureWidth(t, face, weight, false, 10));
    let most = 0;
    for (let i = 0; i < TEXTS_KEPT + 2_000; i += 1) {
      m.measureWidth(`N${i}`, 'IBM Plex Sans', 400, false, 10);
      m.wrapLines(`N${i} and more`, 20, { face: 'IBM Plex Sans', weight: 400, italic: false, size: 10 });
      const kept = m.kept();
      most = Math.max(most, kept.widths, kept.runs, kept.extents, kept.lines);
    }
    expect(most).toBeLessThanOrEqual(TEXTS_KEPT);
    expect(samples.map(([t, face, weight]) => m.measureWidth(t, face, weight, false, 10))).toEqual(before);
  });

  it('counts a too-wide quantity text by its widest word', () => {
    expect(widestWordTexts(['1 hr'], 'tableBody')).toEqual(['1 hr']);
    const long = '1234567.125 hours for site survey work';
    expect(widestWordTexts([long], 'tableBody')).toEqual(['1234567.125']);
    const oneWord = 'x'.repeat(40);
    expect(widestWordTexts([oneWord], 'tableBody')).toEqual([oneWord]);
  });
});

describe('font start-up checks', () => {
  const real = (p: string) => new Uint8Array(readFileSync(p));

  it('reports small, foreign and missing files, three at most', async () => {
    const bad = new Map<string, Uint8Array | Error>([
      ['/f/jost/Jost-Regular.ttf', new Uint8Array(10_240).fill(0).map((v, i) => (i === 1 ? 1 : v))],
      ['/f/jost/Jost-Bold.ttf', new TextEncoder().encode('wOF2aaaaaaaaaaaaaa')],
      ['/f/inter/Inter-Regular.ttf', new Error('HTTP 404')],
      ['/f/inter/Inter-Bold.ttf', new Error('HTTP 500')],
      ['/f/lustria/Lustria-Regular.ttf', new Error('gone')],
    ]);
    const ok = new Uint8Array(10_241);
    ok[1] = 1;
    const problems = await preflightFonts(async (path) => {
      const v = bad.get(path);
      if (v instanceof Error) throw v;
      return v ?? ok;
    }, '/f');
    expect(problems).toContain('/f/jost/Jost-Regular.ttf: only 10240 bytes');
    expect(problems).toContain('/f/jost/Jost-Bold.ttf: not a TrueType font');
    expect(problems).toContain('/f/inter/Inter-Regular.ttf: HTTP 404');
    expect(problems).toHaveLength(5);
    const msg = fontProblemsMessage(problems);
    expect(msg).toMatch(/^The PDF fonts could not be loaded, so the invoice cannot be rendered: .+ \(and 2 more\)\. Reinstall the app if this persists\.$/);
    expect(msg.split('; ')).toHaveLength(3);
  });

  it('accepts the shipped files', async () => {
    expect(await preflightFonts(async (p) => real(p), NODE_FONTS_DIR)).toEqual([]);
  });

  it('registers a user family once per set of files and draws the face with it', async () => {
    const { registerJobFonts } = await import('../../src/pdf/fonts/fontSetup');
    const { jobFontFamilies, resolveFace, withUserFamilies } = await import('../../src/pdf/model/userFonts');
    const bytes = real(join(NODE_FONTS_DIR, 'lustria/Lustria-Regular.ttf'));
    const font = { face: 'Now', weight: 400, italic: false, contentName: 'ab'.repeat(32), bytes };
    const key = await registerUserFont('Now', [font]);
    expect(key).toBe(userFamilyKey('Now', [font.contentName]));
    expect(key).toBe('user:Now:abababab');
    expect(await registerUserFont('Now', [font])).toBe(key);
    const families = jobFontFamilies({ Now: [font.contentName] });
    expect(families?.get('Now')).toBe(key);
    const asUser = await withUserFamilies(families, async () => resolveFace('Now'));
    expect(asUser).toBe(key);
    expect(resolveFace('Now')).toBe('Jost');
    expect(m.measureWidth('Fee', key, 400, false, 10)).toBeCloseTo(m.measureWidth('Fee', 'Lustria', 400, false, 10), 9);
    expect(m.measureWidth('Fee', key, 700, true, 10)).toBeCloseTo(m.measureWidth('Fee', 'Lustria', 400, false, 10), 9);
    expect(() => jobFontFamilies({ Gotham: ['cd'.repeat(32), 'ef'.repeat(32)] })).toThrow('The font imported for Gotham is not loaded in the renderer (2 file(s) missing).');
    await expect(registerJobFonts({ version: 1, templateId: 'classic', pageSize: 'A4', margins: 'template', fonts: { Gotham: ['cd'.repeat(32)] } })).rejects.toThrow('The font imported for Gotham was not delivered to the renderer');
    await expect(registerUserFont('Gotham', [])).rejects.toThrow('No font files were given for Gotham');
    await expect(registerUserFont('Gotham', [{ ...font, bytes: new TextEncoder().encode('wOFF....') }])).rejects.toThrow('A WOFF file must be converted');
    expect(fontKindError(new TextEncoder().encode('ttcf'))).toBe('Font collections (.ttc) are not supported. Use a single TTF or OTF file.');
    expect(fontKindError(new TextEncoder().encode('OTTO'))).toBeNull();
    expect(fontKindError(new Uint8Array(2))).toBe('This is not a TrueType or OpenType font file.');
  });
});
