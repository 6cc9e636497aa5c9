// Faces load when a render needs them: a Latin invoice fetches only its template's faces, a name
// in Tamil adds the Tamil face, a second render fetches nothing, and a file that cannot be fetched
// fails the render with the font message and is tried again by the next one.
import { readFileSync } from 'node:fs';
import { beforeAll, describe, expect, it } from 'vitest';
import { renderInvoicePdf } from '../../src/pdf/assembly/renderInvoicePdf';
import { fixtureInvoice } from '../../src/pdf/fixtures/selftestFixtures';
import { initRendering, loadFaces } from '../../src/pdf/fonts/fontSetup';
import { discoveringFaces, hasWanted, takeWanted } from '../../src/pdf/fonts/loadedFaces';
import { getMeasurer } from '../../src/pdf/fonts/measurer';
import { NODE_FONTS_DIR } from '../../src/pdf/fonts/nodeFonts';
import { buildInvoiceDocModel } from '../../src/pdf/model/docModel';
import { defaultRenderPrefs } from '../../src/pdf/model/renderPrefs';

const fetched: string[] = [];
let failing: string | null = null;

beforeAll(async () => {
  // As in a page or worker: files come only through the fetcher, never read on the spot.
  await initRendering({
    base: NODE_FONTS_DIR,
    fetchBytes: async (path) => {
      if (failing && path.endsWith(failing)) throw new Error('HTTP 404');
      fetched.push(path.slice(NODE_FONTS_DIR.length + 1));
      return new Uint8Array(readFileSync(path));
    },
  });
});

const render = (clientName: string, templateId = 'classic') =>
  renderInvoicePdf({
    model: buildInvoiceDocModel({ invoice: { ...fixtureInvoice('FL/2026-001', 3, true), clientName }, appVersion: 'test' }),
    prefs: { ...defaultRenderPrefs(), templateId },
  });

describe('loading faces on demand', () => {
  it('fetches nothing at start-up and outside a render measures nothing it has not loaded', () => {
    expect(fetched).toEqual([]);
    expect(() => getMeasurer().measureWidth('a', 'Jost', 400, false, 10)).toThrow('font jost/Jost-Regular.ttf was not preloaded');
  });

  it("a Latin invoice fetches only its template's faces, once", async () => {
    await render('Acme Learning Pvt Ltd');
    expect([...fetched].sort()).toEqual(['ibm-plex-sans/IBMPlexSans-Italic.ttf', 'ibm-plex-sans/IBMPlexSans-Regular.ttf', 'ibm-plex-sans/IBMPlexSans-SemiBold.ttf']);
    await render('Another Client LLP');
    expect(fetched).toHaveLength(3);
  });

  it('a Tamil name adds the Tamil face of its weight and no other script', async () => {
    fetched.length = 0;
    await render('தமிழ் நிறுவனம்');
    expect(fetched).toEqual(['noto-sans-tamil/NotoSansTamil-Bold.ttf']);
  });

  it('a face that cannot be fetched fails the render with the font message, and the next render tries again', async () => {
    fetched.length = 0;
    failing = 'Jost-Bold.ttf';
    await expect(render('Acme', 'marble')).rejects.toThrow(/^The PDF fonts could not be loaded, so the invoice cannot be rendered: .*jost\/Jost-Bold\.ttf: HTTP 404.*Reinstall the app if this persists\.$/);
    failing = null;
    const r = await render('Acme', 'marble');
    expect(r.pages).toBe(1);
    expect(fetched).toContain('jost/Jost-Bold.ttf');
  });

  it('a text measured while its face was missing notes the face each time, and measures with it once loaded', async () => {
    const telugu = () => getMeasurer().measureWidth('తెలుగు సంస్థ', 'IBM Plex Sans', 400, false, 10);
    let before = 0;
    await discoveringFaces(async () => {
      before = telugu();
      expect(takeWanted().map((f) => f.path)).toEqual(['noto-sans-telugu/NotoSansTelugu-Regular.ttf']);
      // Asked again (the render ran again without loading it): the face is noted again.
      expect(telugu()).toBe(before);
      expect(hasWanted()).toBe(true);
      await loadFaces(takeWanted());
    });
    expect(telugu()).not.toBe(before);
  });
});
