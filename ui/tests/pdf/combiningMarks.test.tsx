// Item descriptions typed as letters followed by combining marks (U+0301, U+0323, U+0304, as some
// keyboards and copied text give them) and the same words in composed letters, in every template:
// both are planned and drawn alike, every line inside its column, and the PDF draws every letter
// of them, marks and all, in fonts that have the composed letters, in fonts that have only their
// parts ("ṇ", "ṛ" in IBM Plex Sans) and in fonts without the marks (which another font draws).
import { beforeAll, describe, expect, it } from 'vitest';
import { renderInvoiceLaidOut } from '../../src/pdf/assembly/renderInvoicePdf';
import type { NNode } from '../../src/pdf/audit/normalize';
import { fixtureInvoice, sampleSupplier } from '../../src/pdf/fixtures/selftestFixtures';
import { getMeasurer } from '../../src/pdf/fonts/measurer';
import { buildInvoiceDocModel } from '../../src/pdf/model/docModel';
import { defaultRenderPrefs } from '../../src/pdf/model/renderPrefs';
import { DRAWN_TEMPLATE_IDS } from '../../scripts/templateIds';
import { pdfDrawnText } from '../../scripts/popplerFacts.mjs';
import { fonts } from './setup';

beforeAll(fonts);

const SPACED = 'Śaṅkarācārya Śrīkṛṣṇa bhāṣya granthāvalī volumes Śrīkṛṣṇa Śrīkṛṣṇa';
const UNBROKEN = 'ŚaṅkarācāryaŚrīkṛṣṇabhāṣyagranthāvalīvolumes';
/** A text's letters without their marks (text extraction may set a raised mark apart) and spaces. */
const bareLetters = (s: string) => s.normalize('NFD').replace(/[\p{M}\s]+/gu, '');

/** The lines of the text nodes that draw the descriptions, as typed. */
function descriptionLines(nodes: readonly NNode[], out: string[][] = []): string[][] {
  for (const n of nodes) {
    if (n.type === 'text' && n.lines?.length && /[ṣ]/.test((n.text ?? '').normalize('NFC'))) out.push(n.lines.map((l) => l.text.normalize('NFC').trim()));
    descriptionLines(n.children, out);
  }
  return out;
}

/** Lines drawn past the right edge of their box. */
function linesPast(nodes: readonly NNode[], out: string[] = []): string[] {
  for (const n of nodes) {
    for (const l of n.type === 'text' ? n.lines ?? [] : []) if (l.x + l.w > n.box.x + n.box.w + 0.5) out.push(l.text);
    linesPast(n.children, out);
  }
  return out;
}

async function render(templateId: string, form: 'NFC' | 'NFD') {
  const inv = fixtureInvoice('NS/2026-001', 3, true);
  inv.items[0] = { ...inv.items[0], description: SPACED.normalize(form) };
  inv.items[1] = { ...inv.items[1], description: UNBROKEN.normalize(form) };
  const vendor = sampleSupplier(true);
  const model = buildInvoiceDocModel({ invoice: { ...inv, vendorSnapshot: JSON.stringify(vendor) }, vendor, appVersion: '0.0.0-test' });
  return renderInvoiceLaidOut({ model, prefs: { ...defaultRenderPrefs(), templateId, pageSize: 'A4' } });
}

describe.each(DRAWN_TEMPLATE_IDS)('%s', (templateId) => {
  it('draws descriptions typed with combining marks where it plans them, as it draws composed letters', async () => {
    const composed = await render(templateId, 'NFC');
    const marked = await render(templateId, 'NFD');
    for (const r of [composed, marked]) {
      expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
      const nodes = r.layout.flatMap((p) => p.nodes);
      expect(linesPast(nodes)).toEqual([]);
      const drawn = bareLetters(pdfDrawnText(r.bytes));
      for (const d of [SPACED, UNBROKEN]) expect(drawn.includes(bareLetters(d)), d).toBe(true);
    }
    const lines = descriptionLines(composed.layout.flatMap((p) => p.nodes));
    expect(lines.length).toBeGreaterThanOrEqual(2);
    expect(descriptionLines(marked.layout.flatMap((p) => p.nodes))).toEqual(lines);
  });
});

describe('letters with marks as the measurer hands them over', () => {
  it.each(['IBM Plex Sans', 'Poppins', 'Jost', 'DM Sans', 'Lustria', 'Montserrat', 'Inter', 'Open Sans'])('%s measures a letter typed with marks as the composed letter, and finds it printable', (face) => {
    const m = getMeasurer();
    for (const word of ['Śrīkṛṣṇa', 'Śaṅkarācārya', 'Nguyễn', 'Ångström']) {
      expect(m.measureWidth(word.normalize('NFD'), face, 400, false, 10)).toBeCloseTo(m.measureWidth(word.normalize('NFC'), face, 400, false, 10), 6);
      expect(m.missing(word.normalize('NFD'), face)).toEqual([]);
      expect(m.missing(word.normalize('NFC'), face)).toEqual([]);
    }
    expect(m.drawnForm('Plain text, 12.50', face, 400, false)).toBe('Plain text, 12.50');
  });
});

/**
 * Every letter and vowel sign of the scripts of India that has a decomposition (Tamil "ொ", Kannada
 * "ೀ", Devanagari "क़", ...), in a syllable, beside letters that have marks: the measurer hands
 * the syllable over as typed, whatever else the text holds.
 */
const DECOMPOSING_INDIC = Array.from({ length: 0x0d80 - 0x0900 }, (_, i) => String.fromCodePoint(0x0900 + i))
  .filter((c) => c.normalize('NFD') !== c);

describe('syllables of the scripts of India beside letters with marks', () => {
  it.each(['IBM Plex Sans', 'Poppins', 'Lustria'])('%s hands them over as typed', (face) => {
    const m = getMeasurer();
    const changed: string[] = [];
    for (const c of DECOMPOSING_INDIC) {
      // A vowel sign after the first consonant of its block, a letter alone.
      const block = c.codePointAt(0)! & ~0x7f;
      const syllable = /\p{M}/u.test(c) ? String.fromCodePoint(block + 0x15) + c : c;
      for (const text of [`${syllable} Café`, `${syllable} × 2`, `Śrī ${syllable}`, `Дом ${syllable}`, `${syllable} Cafe\u0301`, `${syllable}\u0301`]) {
        const drawn = m.drawnForm(text, face, 400, false);
        if (!drawn.includes(syllable) || drawn.includes('\u25cc')) changed.push(`${text} → ${drawn}`);
      }
    }
    expect(DECOMPOSING_INDIC.length).toBeGreaterThanOrEqual(40);
    expect(changed).toEqual([]);
  });
});
