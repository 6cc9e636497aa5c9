// The pure pieces around the render pipeline: the font loader, the viewer's arithmetic, the
// preview's labels, export texts, paths and the stored export mode.
import { describe, expect, it } from 'vitest';
import { fontLoaderFor, effectiveRenderPrefs } from '../../../src/screens/shared/render/renderClient';
import { currentPage, pageBox, pagesToDraw, drawScale } from '../../../src/screens/shared/preview/viewerLayout';
import { issuesLabel } from '../../../src/screens/shared/preview/previewText';
import { isSavedDefault, withLogoShown } from '../../../src/screens/shared/preview/PageSetupPanel';
import { selectedEntry } from '../../../src/screens/shared/preview/TemplatePicker';
import { defaultExportPath } from '../../../src/screens/shared/export/pipeline';
import { busyText, flattenProgressText } from '../../../src/screens/shared/export/exportText';
import { readExportMode } from '../../../src/screens/shared/export/exportMode';
import { defaultRenderPrefs } from '../../../src/pdf/model/renderPrefs';

const A = 'a'.repeat(64);
const B = 'b'.repeat(64);

describe('font loader of the shared client', () => {
  const library = {
    calls: [] as unknown[],
    async listUserFonts(includeHidden?: boolean) {
      this.calls.push(includeHidden);
      const all = [
        { face: 'Now', weight: 700, style: 'italic', sha256: A, hidden: false },
        { face: 'Gotham', weight: 400, style: 'normal', sha256: B, hidden: true },
      ];
      return includeHidden ? all : all.filter((f) => !f.hidden);
    },
    async getUserFontBytes() {
      return new Uint8Array([0, 1, 0, 0]);
    },
  };
  const load = fontLoaderFor(library);

  it('finds a hidden font, asking the library for hidden fonts too', async () => {
    expect(await load(B)).toEqual({ face: 'Gotham', weight: 400, italic: false, sha256: B, bytes: new Uint8Array([0, 1, 0, 0]) });
    expect(library.calls).toEqual([true]);
    expect((await load(A)).italic).toBe(true);
  });

  it('reports a font deleted from the library', async () => {
    await expect(load('c'.repeat(64))).rejects.toThrow('An imported font used by this invoice is no longer in the font library');
  });
});

describe('effective render preferences', () => {
  it.each([
    ['the invoice\'s own text wins', '{"templateId":"marble"}', '{"templateId":"linea"}', 'marble'],
    ['an empty own text falls back to the settings', '  ', '{"templateId":"linea"}', 'linea'],
    ['nothing anywhere gives classic', '', '', 'classic'],
  ])('%s', (_n, own, settings, expected) => {
    expect(effectiveRenderPrefs({ renderPrefs: own }, { renderPrefs: settings }).templateId).toBe(expected);
  });
});

describe('viewer arithmetic', () => {
  it('sizes pages by zoom: fit width leaves 16 px each side, 100% is 96/72 of the points', () => {
    expect(pageBox('fit', 832, { width: 600, height: 800 })).toEqual({ width: 800, height: 800 * 800 / 600 });
    expect(pageBox('100', 832, { width: 612, height: 792 }).width).toBeCloseTo(816);
    expect(pageBox('150', 832, { width: 612, height: 792 }).width).toBeCloseTo(1224);
  });

  it('draws at least twice the on-screen size', () => {
    expect(drawScale(600, 600, 1)).toBe(2);
    expect(drawScale(600, 600, 3)).toBe(3);
  });

  // Pages 1000 px high, 16 apart: page n spans 16 + (n-1)*1016 .. +1000.
  it.each([
    ['top of a five-page PDF: page 1 and the next within 200 px', 0, 900, [1, 2]],
    ['between pages 2 and 3', 1500, 900, [2, 3]],
    ['a tall view over five pages draws only the first three of them', 0, 5000, [1, 2, 3]],
    ['the last page', 4100, 900, [4, 5]],
  ])('%s', (_n, scrollTop, viewHeight, expected) => {
    expect(pagesToDraw(scrollTop, viewHeight, 1000, 5)).toEqual(expected);
  });

  it.each([
    [0, 900, 1],
    [1100, 900, 2],
    [99999, 900, 5],
  ])('scrolled to %i the current page is %i of 5', (top, view, expected) => {
    expect(currentPage(top, view, 1000, 5)).toBe(expected);
  });
});

describe('preview and page-setup texts', () => {
  it.each([
    [[], 'Issues (0)'],
    [[{ severity: 'warn' }], 'Issues (1)'],
    [[{ severity: 'error' }, { severity: 'warn' }], 'Issues (2, 1 error)'],
    [[{ severity: 'error' }, { severity: 'error' }, { severity: 'warn' }], 'Issues (3, 2 errors)'],
  ] as const)('%j labels the button %s', (issues, label) => {
    expect(issuesLabel(issues)).toBe(label);
  });

  it('preferences equal to the stored default after normalising count as saved', () => {
    const prefs = defaultRenderPrefs();
    expect(isSavedDefault(prefs, { renderPrefs: '' })).toBe(true);
    expect(isSavedDefault(prefs, { renderPrefs: '{"templateId":"classic","version":7,"extra":1}' })).toBe(true);
    expect(isSavedDefault({ ...prefs, pageSize: 'LETTER' }, { renderPrefs: '' })).toBe(false);
    expect(isSavedDefault(withLogoShown(prefs, true), { renderPrefs: '' })).toBe(false);
  });

  it('an unknown template id selects the first catalogue entry; marble is opt-in, classic is not', () => {
    expect(selectedEntry('nope').id).toBe('classic');
    expect(selectedEntry('marble').logoMode).toBe('opt-in');
    expect(selectedEntry('classic').logoMode).toBe('default on');
  });
});

describe('export texts, default path and stored mode', () => {
  it.each([
    ['', 'a.pdf', 'a.pdf'],
    ['/home/u/out', 'a.pdf', '/home/u/out/a.pdf'],
    ['/home/u/out/', 'a.pdf', '/home/u/out/a.pdf'],
    ['C:\\Exports', 'a.pdf', 'C:\\Exports\\a.pdf'],
    ['C:\\Exports\\', 'a.pdf', 'C:\\Exports\\a.pdf'],
    ['C:/mixed\\dir', 'a.pdf', 'C:/mixed\\dir/a.pdf'],
  ])('folder %j and %s give %s', (folder, name, expected) => {
    expect(defaultExportPath(folder, name)).toBe(expected);
  });

  it('progress lines', () => {
    expect(flattenProgressText({ phase: 'flattening', page: 2, pages: 3 })).toEqual({ label: 'Rendering page 2 of 3…', value: 1, max: 3 });
    expect(flattenProgressText({ phase: 'assembling' }).label).toBe('Building the PDF…');
    expect(flattenProgressText({ phase: 'rendering' }).label).toBe('Preparing the invoice…');
    expect(busyText({ phase: 'saving' })).toBe('Waiting for the save dialog…');
    expect(busyText({ phase: 'rendering' })).toBe('Preparing the PDF…');
  });

  it.each([
    ['flattened', 'flattened'],
    ['searchable', 'searchable'],
    ['FLATTENED', 'searchable'],
    [null, 'searchable'],
  ])('stored %j reads as %s', (stored, expected) => {
    expect(readExportMode({ getItem: () => stored })).toBe(expected);
  });

  it('storage that cannot be read counts as searchable', () => {
    expect(readExportMode({ getItem: () => { throw new Error('denied'); } })).toBe('searchable');
  });
});
