// A chain of 32 consonants joined by viramas (Tamil's by pulli and joiner) in each script of India,
// as the signatory's name and the PO number (two narrow boxes), an item's description and a notes
// line, in every template: a piece that cannot fit its box on a line of its own is broken inside
// it, and every line keeps to its box, with no layout finding; every letter is printed.
import { beforeAll, describe, expect, it } from 'vitest';
import { renderInvoiceLaidOut } from '../../src/pdf/assembly/renderInvoicePdf';
import type { NNode } from '../../src/pdf/audit/normalize';
import { fixtureInvoice, sampleSupplier } from '../../src/pdf/fixtures/selftestFixtures';
import { buildInvoiceDocModel } from '../../src/pdf/model/docModel';
import { defaultRenderPrefs } from '../../src/pdf/model/renderPrefs';
import { DRAWN_TEMPLATE_IDS } from '../../scripts/templateIds';
import { pdfDrawnText } from '../../scripts/popplerFacts.mjs';
import { fonts } from './setup';

beforeAll(fonts);

/** Each script's block (its virama at +0x4D); Tamil joins with a joiner after its pulli. */
const BLOCKS = {
  Devanagari: 0x0900, Bengali: 0x0980, Gurmukhi: 0x0a00, Gujarati: 0x0a80, Odia: 0x0b00,
  Tamil: 0x0b80, Telugu: 0x0c00, Kannada: 0x0c80, Malayalam: 0x0d00,
} as const;

/** `n` consonants of the script's block, in a scrambled order, joined by its virama. */
function chain(block: number, n: number): string {
  const consonants = Array.from({ length: 0x25 }, (_, i) => String.fromCodePoint(block + 0x15 + i)).filter((c) => /\p{Lo}/u.test(c));
  const join = String.fromCodePoint(block + 0x4d) + (block === BLOCKS.Tamil ? '\u200d' : '');
  return Array.from({ length: n }, (_, i) => consonants[(i * 7) % consonants.length]).join(join);
}

function invoiceWith(text: string) {
  const inv = fixtureInvoice('NS/2026-001', 3, true);
  const vendor = { ...sampleSupplier(true), signatoryName: text };
  const invoice = {
    ...inv,
    items: inv.items.map((it, i) => (i === 0 ? { ...it, description: text } : it)),
    poNumber: text, notes: `${text}\nThank you.`, vendorSnapshot: JSON.stringify(vendor),
  };
  return buildInvoiceDocModel({ invoice, vendor, appVersion: '0.0.0-test' });
}

/** Lines drawn past either side of their text's box. */
function linesOutside(nodes: readonly NNode[], out: string[] = []): string[] {
  for (const n of nodes) {
    for (const l of n.type === 'text' ? n.lines ?? [] : []) {
      if (l.x < n.box.x - 0.5 || l.x + l.w > n.box.x + n.box.w + 0.5) out.push(`${l.text.slice(0, 8)}… ${l.w.toFixed(1)} pt in ${n.box.w.toFixed(1)} pt`);
    }
    linesOutside(n.children, out);
  }
  return out;
}

const LAYOUT_CODES = new Set(['overflow-x', 'outside-safe-zone', 'overlap', 'keepout']);
const letters = (s: string) => s.normalize('NFC').replace(/\s+/g, '');

describe.each(Object.entries(BLOCKS))('a chain of conjuncts in %s', (_script, block) => {
  const text = chain(block, 32);
  const model = invoiceWith(text);
  // Both papers, one each template in turn.
  it.each(DRAWN_TEMPLATE_IDS.map((id, i) => [id, i % 2 === 0 ? 'A4' : 'LETTER'] as const))('keeps to its boxes in %s on %s', async (templateId, pageSize) => {
    const r = await renderInvoiceLaidOut({ model, prefs: { ...defaultRenderPrefs(), templateId, pageSize } });
    expect(r.issues.filter((i) => LAYOUT_CODES.has(i.code)).map((i) => `${i.code}: ${i.message}`)).toEqual([]);
    expect(linesOutside(r.layout.flatMap((p) => p.nodes))).toEqual([]);
    expect(letters(pdfDrawnText(r.bytes))).toContain(letters(text));
  });
});
