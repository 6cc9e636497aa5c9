// Each template's face table against what the template draws: rendering an ordinary invoice in a
// fresh renderer loads exactly the table's faces (none found while drawing beyond them), and the
// PDF embeds each of them (none loaded for nothing).
import { readFileSync } from 'node:fs';
import { describe, expect, it, vi } from 'vitest';
import { TEMPLATE_FACES } from '../../src/pdf/templates/templateFaces';
import { TEMPLATE_CATALOGUE } from '../../src/pdf/templates/catalogue';
import catalogue from '../../src/pdf/fonts/fontCatalogue.json';

interface CatalogueJson {
  families: Array<{ family: string; folder: string; fonts: Array<{ weight: number; style: 'normal' | 'italic'; file: string }> }>;
}
const families = (catalogue as unknown as CatalogueJson).families;

const faceKey = (family: string, weight: number, style: string) => `${family}|${weight}|${style}`;
const fileOf = (family: string, weight: number, style: string) =>
  families.find((f) => f.family === family)?.fonts.find((f) => f.weight === weight && f.style === style)?.file.replace(/\.ttf$/, '');

async function renderFresh(templateId: string, lines: number, registered: boolean) {
  vi.resetModules();
  const { renderInvoicePdf } = await import('../../src/pdf/assembly/renderInvoicePdf');
  const { fixtureInvoice, sampleSupplier } = await import('../../src/pdf/fixtures/selftestFixtures');
  const { initRendering } = await import('../../src/pdf/fonts/fontSetup');
  const { NODE_FONTS_DIR } = await import('../../src/pdf/fonts/nodeFonts');
  const { isLoaded } = await import('../../src/pdf/fonts/loadedFaces');
  const { buildInvoiceDocModel } = await import('../../src/pdf/model/docModel');
  const { defaultRenderPrefs } = await import('../../src/pdf/model/renderPrefs');
  await initRendering({ base: NODE_FONTS_DIR, fetchBytes: async (path) => new Uint8Array(readFileSync(path)) });
  const invoice = fixtureInvoice('INV/2026-001', lines, registered);
  const out = await renderInvoicePdf({
    model: buildInvoiceDocModel({ invoice, vendor: sampleSupplier(registered), appVersion: 'test' }),
    prefs: { ...defaultRenderPrefs(), templateId },
  });
  const loaded = families.flatMap((fam) =>
    fam.fonts.filter((f) => isLoaded({ family: fam.family, weight: f.weight, style: f.style, path: `${fam.folder}/${f.file}` })).map((f) => faceKey(fam.family, f.weight, f.style)),
  );
  const text = Buffer.from(out.bytes).toString('latin1');
  const embedded = [...new Set([...text.matchAll(/\/BaseFont\s*\/[A-Z]{6}\+([\w-]+)/g)].map((m) => m[1]))];
  return { loaded: loaded.sort(), embedded: embedded.sort() };
}

describe('template faces', () => {
  it('every template of the catalogue has its faces listed', () => {
    expect(Object.keys(TEMPLATE_FACES).sort()).toEqual(TEMPLATE_CATALOGUE.map((e) => e.id).sort());
  });

  it.each(Object.entries(TEMPLATE_FACES))('%s loads and embeds exactly its listed faces', async (id, faces) => {
    const listed = faces.map(([family, weight, style]) => faceKey(family, weight, style ?? 'normal')).sort();
    const files = faces.map(([family, weight, style]) => fileOf(family, weight, style ?? 'normal')).sort();
    for (const [lines, registered] of [[3, true], [1, false]] as const) {
      const { loaded, embedded } = await renderFresh(id, lines, registered);
      expect(loaded).toEqual(listed);
      expect(embedded).toEqual(files);
    }
  });
});
