import { describe, expect, it } from 'vitest';
import type { FontInfo, RenderPrefs } from '../../../app/records';
import { checkFontFile, inspectionLine, templatesUsingFace, weightChoices, weightLabel } from './fontText';
import { templateFontPrefs } from './templateFontPrefs';

const bytes = (...b: number[]) => new Uint8Array([...b, 0, 0, 0, 0]);
const ascii = (s: string) => bytes(...[...s].map((c) => c.charCodeAt(0)));

describe('font file check', () => {
  it.each([
    ['TrueType', bytes(0, 1, 0, 0), null],
    ['OpenType', ascii('OTTO'), null],
    ['Apple TrueType', ascii('true'), null],
    ['WOFF', ascii('wOFF'), null],
    ['WOFF2', ascii('wOF2'), 'WOFF2 cannot be used: it embeds in a PDF without glyph outlines (invisible text). Import the TTF, OTF or WOFF file instead.'],
    ['collection', ascii('ttcf'), 'Font collections (.ttc) are not supported. Import a single TTF or OTF file.'],
    ['PNG', bytes(0x89, 0x50, 0x4e, 0x47), 'This is not a TrueType, OpenType or WOFF font file.'],
    ['too short', new Uint8Array([0, 1]), 'This is not a TrueType, OpenType or WOFF font file.'],
  ])('%s', (_name, b, expected) => {
    expect(checkFontFile(b)).toBe(expected);
  });
});

describe('weights', () => {
  it.each([
    [400, false, 'Regular'],
    [700, true, 'Bold Italic'],
    [350, false, '350'],
  ])('%d italic=%s is %s', (w, italic, label) => {
    expect(weightLabel(w, italic)).toBe(label);
  });

  it('offers an inspected weight off the hundreds beside the nine listed ones', () => {
    expect(weightChoices(350)).toEqual([100, 200, 300, 350, 400, 500, 600, 700, 800, 900]);
    expect(weightChoices(400)).toHaveLength(9);
  });
});

describe('import card summary', () => {
  const info = {
    sourceFormat: 'woff',
    size: 43_520,
    numGlyphs: 310,
    hasBasicLatin: true,
    hasRupee: false,
  } as FontInfo;
  it('marks an unpacked WOFF and says when the rupee sign is missing', () => {
    expect(inspectionLine('Acme.woff', info)).toBe('Acme.woff · WOFF (unpacked) · 43 KB · 310 glyphs · full basic Latin · no ₹');
    expect(inspectionLine('Acme.ttf', { ...info, sourceFormat: 'ttf', hasBasicLatin: false, hasRupee: true })).toBe(
      'Acme.ttf · TTF · 43 KB · 310 glyphs · incomplete basic Latin · has ₹',
    );
  });
});

describe('Used by', () => {
  it.each([
    ['Now', 'Citrus Split, Marble'],
    ['Gotham', 'Purple Pop, Citrus Split'],
    ['Open Sauce One', 'Purple Pop'],
    ['Helvetica', ''],
  ])('%s', (face, expected) => {
    expect(templatesUsingFace(face)).toBe(expected);
  });
});

describe('template font map', () => {
  const prefs = (templateId: string, fonts?: RenderPrefs['fonts']): RenderPrefs => ({
    version: 1,
    templateId,
    pageSize: 'A4',
    margins: 'template',
    ...(fonts ? { fonts } : {}),
  });
  const font = (face: string, sha256: string, hidden = false) => ({ face, sha256, hidden });
  const library = [font('Gotham', 'bb'), font('Open Sauce One', 'cc'), font('Gotham', 'aa'), font('Now', 'dd', true)];

  it('adds the faces of the template that have fonts, content names sorted', () => {
    expect(templateFontPrefs(prefs('citrus-split'), library)).toEqual(prefs('citrus-split', { Gotham: ['aa', 'bb'] }));
  });

  it('leaves hidden fonts out', () => {
    expect(templateFontPrefs(prefs('marble'), library)).toEqual(prefs('marble'));
  });

  it('drops fonts for a template without faces, and treats an unknown id as the first template', () => {
    expect(templateFontPrefs(prefs('classic', { Gotham: ['zz'] }), library)).toEqual(prefs('classic'));
    expect(templateFontPrefs(prefs('no-such', { Now: ['zz'] }), library)).toEqual(prefs('no-such'));
  });
});
