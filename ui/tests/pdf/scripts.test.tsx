// Every script of India prints in an embedded face of its own, in templates that draw the
// client's name in different roles and faces; characters no face has (an emoji, Arabic) give an
// error finding that names them; and no PDF selects a font it does not embed, in any template,
// also when a long unbroken word is broken into chunks. Checked with pdffonts, as a viewer sees it.
import { beforeAll, describe, expect, it } from 'vitest';
import { renderInvoiceLaidOut, renderInvoicePdf } from '../../src/pdf/assembly/renderInvoicePdf';
import { fixtureInvoice, sampleSupplier } from '../../src/pdf/fixtures/selftestFixtures';
import { buildInvoiceDocModel } from '../../src/pdf/model/docModel';
import { defaultRenderPrefs } from '../../src/pdf/model/renderPrefs';
import type { Invoice } from '../../src/invoice/types';
import { DRAWN_TEMPLATE_IDS } from '../../scripts/templateIds';
import { pdfFonts, pdfText } from '../../scripts/popplerFacts.mjs';
import { SCRIPT_SAMPLES } from '../../src/pdf/fixtures/scriptSamples';
import { supplierInitials } from '../../src/pdf/templates/neutral';
import { lookupTemplate } from '../../src/pdf/templates/registry';
import type { NLine, NNode } from '../../src/pdf/audit/normalize';
import { fonts } from './setup';
import { drawnLines, inkGapsUnder } from './inkUnder';

beforeAll(fonts);

/** Templates that draw the client's name in different roles and faces. */
const TEMPLATES = ['classic', 'citrus-split', 'marble', 'monolith'];

// The page of each script's name is looked at in scripts/render-scripts.mjs.

const render = async (templateId: string, edit: (inv: Invoice) => Invoice) => {
  const model = buildInvoiceDocModel({ invoice: edit(fixtureInvoice('SC/2026-001', 3, true)), appVersion: 'test' });
  return renderInvoicePdf({ model, prefs: { ...defaultRenderPrefs(), templateId } });
};

const notEmbeddedSubsets = (bytes: Uint8Array) => pdfFonts(bytes).filter((f) => !f.embedded || !f.subset || !f.name.includes('+'));

const SCRIPTS = SCRIPT_SAMPLES.map((s) => [s.script, s.text, s.face] as const);

describe.each(TEMPLATES)('client names in every script of India, %s', (templateId) => {
  it.each(SCRIPTS)('%s prints in its own embedded face with no finding', async (_script, name, face) => {
    const r = await render(templateId, (inv) => ({ ...inv, clientName: name }));
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
    const listed = pdfFonts(r.bytes);
    // Poppins (monolith) has Devanagari letters of its own.
    const faces = face === 'NotoSansDevanagari' && templateId === 'monolith' ? ['Poppins'] : [face];
    expect(listed.filter((f) => faces.some((x) => f.name.includes(`+${x}-`))).length).toBeGreaterThan(0);
    expect(notEmbeddedSubsets(r.bytes)).toEqual([]);
  });
});

describe('characters no face has', () => {
  it.each(TEMPLATES)('an emoji and Arabic in %s give the finding that names them, and no font that is not embedded', async (templateId) => {
    const r = await render(templateId, (inv) => ({ ...inv, clientName: 'Café ☕ مرحبا 😀' }));
    const finding = r.issues.find((i) => i.code === 'no-font');
    expect(finding).toMatchObject({ severity: 'error', page: 1 });
    expect(finding?.message).toBe('No font can print: ☕ (U+2615), م (U+0645), ر (U+0631), ح (U+062D), ب (U+0628), ا (U+0627), 😀 (U+1F600)');
    expect(notEmbeddedSubsets(r.bytes)).toEqual([]);
  });
});

describe('long unbroken words', () => {
  const URL = 'https://files.example.com/projects/2026/acme-learning/deliverables/final-report-v3.pdf';
  it.each(DRAWN_TEMPLATE_IDS)('%s lists only embedded subsets when an e-mail and a URL are broken into chunks', async (templateId) => {
    const r = await render(templateId, (inv) => ({
      ...inv,
      clientName: 'accounts.payable.department@very-long-client-domain-name.example.co.in',
      items: inv.items.map((it, i) => (i === 1 ? { ...it, description: URL } : it)),
    }));
    expect(pdfFonts(r.bytes).length).toBeGreaterThan(0);
    expect(notEmbeddedSubsets(r.bytes)).toEqual([]);
  });
});

describe('the danda, shared by the scripts of India', () => {
  it.each([
    ['Bengali', 'শ্রী দুর্গা বস্ত্রালয়।', 'NotoSansBengali'],
    ['Gurmukhi', 'ਸ਼੍ਰੀ ਗੁਰੂ ਕ੍ਰਿਪਾ ਸਟੋਰ।', 'NotoSansGurmukhi'],
    ['Odia', 'ଶ୍ରୀ ଜଗନ୍ନାଥ ଷ୍ଟୋର୍ସ।', 'NotoSansOriya'],
  ])('ends a %s text in its own face, with no Devanagari face embedded for it', async (_script, name, face) => {
    const r = await render('classic', (inv) => ({ ...inv, clientName: name }));
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
    const names = pdfFonts(r.bytes).map((f) => f.name);
    expect(names.some((n) => n.includes(`+${face}-`))).toBe(true);
    expect(names.filter((n) => n.includes('NotoSansDevanagari'))).toEqual([]);
  });
});

describe('text in the scripts of India, as a viewer extracts it', () => {
  // Shaping draws glyphs in visual order (a vowel sign before its consonant) and from the
  // decomposed forms of two-part vowel signs; each run carries its text as typed, which pdftotext
  // returns character for character.
  it.each(SCRIPTS)('%s reads back in logical order, as typed', async (_script, name) => {
    const r = await render('classic', (inv) => ({ ...inv, clientName: name }));
    expect(pdfText(r.bytes)).toContain(name);
  });

  // Two-part vowel signs (and letters with a nukta that decompose) in each script: written as one
  // character, and in one case as its two parts, as some keyboards type it. The text is the
  // client's name and, six times over, a description that wraps over several lines.
  const TYPED: ReadonlyArray<readonly [string, string]> = [
    ['Tamil', 'கொடை கோயில் கௌரவம் பொங்கல்'],
    ['Tamil typed in two parts', 'க\u0BC6\u0BBEடை கோயில்'],
    ['Kannada', 'ಕೊಡಗು ಕೋಟೆ ಕೀರ್ತಿ ಕೇಳು ಕೈಗಾರಿಕೆ'],
    ['Malayalam', 'കൊച്ചി കോഴിക്കോട് കൌമാരം'],
    ['Odia', 'କୋଣାର୍କ କୌଶଳ କୈଳାସ'],
    ['Bengali and Telugu', 'কোলকাতা বৌবাজার కైలాస'],
    ['Devanagari with nukta letters', 'क़ीमत फ़र्म ज़िला'],
  ];
  it.each(TYPED)('%s: every word reads back as typed', async (_script, text) => {
    const r = await render('classic', (inv) => ({
      ...inv,
      clientName: text,
      items: inv.items.map((it, i) => (i === 0 ? { ...it, description: Array(6).fill(text).join(' ') } : it)),
    }));
    const extracted = pdfText(r.bytes);
    expect(extracted).toContain(text);
    const words = extracted.split(/\s+/);
    for (const word of text.split(' ')) expect(words.filter((w) => w === word).length, word).toBeGreaterThanOrEqual(7);
  });
});

// Kannada's marks reach furthest below the letters, then Telugu's: a name in either keeps its ink clear of
// the line under it (the supplier's name over its GSTIN, the client's over its address), with no overlap
// finding, and the lines of a name that wraps keep clear of one another.
describe('names whose marks reach low', () => {
  const NAMES = [['Kannada', 'ಕನ್ನಡ ಸಂಸ್ಥೆ ಪ್ರೈವೇಟ್ ಲಿಮಿಟೆಡ್'], ['Telugu', 'తెలుగు సంస్థ ప్రైవేట్ లిమిటెడ్']] as const;
  const cases = ['cobalt-stripe', 'purple-pop'].flatMap((templateId) =>
    NAMES.flatMap(([script, name]) => (['client', 'supplier'] as const).map((party) => [templateId, script, party, name] as const)));
  it.each(cases)('%s: a %s name of the %s keeps clear of the line under it', async (templateId, _script, party, name) => {
    const model = buildInvoiceDocModel({ invoice: fixtureInvoice('SC/2026-001', 3, true), appVersion: 'test' });
    model[party].name = name;
    const r = await renderInvoiceLaidOut({ model, prefs: { ...defaultRenderPrefs(), templateId } });
    expect(r.issues.filter((i) => i.code === 'overlap')).toEqual([]);
    const lines: Array<{ line: NLine; node: NNode }> = [];
    const visit = (node: NNode) => {
      if (node.type === 'text' && !node.decor) for (const line of node.lines ?? []) if (line.text.trim()) lines.push({ line, node });
      node.children.forEach(visit);
    };
    r.layout[0].nodes.forEach(visit);
    const inkTop = (l: NLine) => l.y + (l.ink?.top ?? 0);
    const inkBottom = (l: NLine) => l.y + (l.ink?.bottom ?? l.h);
    const named = lines.filter((l) => l.node.text === name);
    expect(named.length).toBeGreaterThan(0);
    for (const a of named) {
      const under = lines.filter((b) => b.line.y > a.line.y + 0.5 && Math.min(a.line.x + a.line.w, b.line.x + b.line.w) - Math.max(a.line.x, b.line.x) > 0.5);
      for (const b of under) expect(inkTop(b.line) - inkBottom(a.line), `"${a.line.text}" over "${b.line.text}"`).toBeGreaterThanOrEqual(0);
    }
  });
});

// Monogram draws the supplier's initials in a box at the right margin: the first letters of Tamil,
// Malayalam and Odia names, with their conjuncts and vowel signs, are wider than that box at the
// initials' size and are drawn smaller, inside it.
describe("monogram's initials", () => {
  const cases = SCRIPT_SAMPLES.filter((s) => ['Tamil', 'Malayalam', 'Odia'].includes(s.script))
    .flatMap((s) => (['A4', 'LETTER'] as const).map((paper) => [s.script, paper, s.text] as const));
  it.each(cases)('of a supplier named in %s keep inside the margin on %s', async (_script, pageSize, name) => {
    const model = buildInvoiceDocModel({ invoice: fixtureInvoice('SC/2026-001', 2, true), appVersion: 'test' });
    model.supplier.name = name;
    const r = await renderInvoiceLaidOut({ model, prefs: { ...defaultRenderPrefs(), templateId: 'monogram', pageSize } });
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
    const initials = supplierInitials(name);
    const found: NNode[] = [];
    const visit = (node: NNode) => {
      if (node.type === 'text' && node.text === initials) found.push(node);
      node.children.forEach(visit);
    };
    r.layout[0].nodes.forEach(visit);
    expect(found.length).toBe(1);
  });
});

// The ledger templates give the supplier's name in their header a box as high as its lines. The layout
// engine holds that height in single precision (17.3 pt is 17.2999992 pt), a hair under the lines it was
// planned from: the name must still be drawn whole, on one line or on three.
describe('supplier names in the ledger headers', () => {
  const cases = ['crimson-grid', 'tangerine-ledger'].flatMap((templateId) => SCRIPT_SAMPLES.map((s) => [templateId, s.script, s.text] as const));
  it.each(cases)('%s draws a %s name whole, short and over several lines', async (templateId, _script, text) => {
    for (const name of [text, `${text} ${text} ${text}`]) {
      const model = buildInvoiceDocModel({ invoice: fixtureInvoice('SC/2026-001', 3, true), appVersion: 'test' });
      model.supplier.name = name;
      const r = await renderInvoiceLaidOut({ model, prefs: { ...defaultRenderPrefs(), templateId } });
      const drawn: string[] = [];
      const visit = (node: NNode, inHeader: boolean) => {
        const header = inHeader || node.id === 'supplier';
        if (header && node.type === 'text' && (node.text === name || node.cutFrom === name)) drawn.push((node.lines ?? []).map((l) => l.text.trim()).join(' '));
        node.children.forEach((child) => visit(child, header));
      };
      r.layout[0].nodes.forEach((node) => visit(node, false));
      expect(drawn.map((d) => d.normalize('NFC')), name).toEqual([name.normalize('NFC')]);
      expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
    }
  });
});

// A description in a script of India with a number after it is set on the Latin face's ascent, so its marks
// reach that far and the depth of its lowest glyph below the line's top; in a table they may reach into the
// cell's padding, and the rows take no more room than the marks need: 30 rows that alternate Latin and
// Telugu keep to the pages they took with the role's leading.
describe('rows in a script of India', () => {
  it('30 rows alternating Latin and Telugu keep monogram on Letter to two pages, with no overlap', async () => {
    const model = buildInvoiceDocModel({ invoice: fixtureInvoice('SC/2026-001', 30, true), appVersion: 'test' });
    const words = 'శ్రీ వెంకటేశ్వర ట్రేడర్స్ ప్రైవేట్ లిమిటెడ్ ప్రధాన రహదారి హైదరాబాద్ సేవ చెల్లింపు ధన్యవాదాలు'.split(' ');
    model.items.forEach((it, i) => {
      if (i % 2) it.descriptionLines = [`${[0, 1, 2].map((k) => words[(i + k) % words.length]).join(' ')} ${i + 1}`];
    });
    const r = await renderInvoiceLaidOut({ model, prefs: { ...defaultRenderPrefs(), templateId: 'monogram', pageSize: 'LETTER' } });
    expect(r.pages).toBe(2);
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
  });
});

// A description over the HSN line of its cell may reach into that line's box above its ink, as the last line
// of a cell reaches into its padding: 20 Kannada rows keep serenity on Letter to the two pages they took with
// the role's leading, and in every template the ink of each description keeps clear of the line under it.
describe('descriptions over their HSN line', () => {
  const words = 'ಶ್ರೀ ಕೃಷ್ಣ ಎಂಟರ್‌ಪ್ರೈಸಸ್ ಪ್ರೈವೇಟ್ ಲಿಮಿಟೆಡ್ ಮುಖ್ಯ ರಸ್ತೆ ಬೆಂಗಳೂರು ಸೇವೆ ಪಾವತಿ ಧನ್ಯವಾದಗಳು'.split(' ');
  const kannadaRows = (n: number) => {
    const model = buildInvoiceDocModel({ invoice: fixtureInvoice('SC/2026-001', n, true), appVersion: 'test' });
    model.items.forEach((it, i) => { it.descriptionLines = [`${[0, 1, 2].map((k) => words[(i + k) % words.length]).join(' ')} ${i + 1}`]; });
    return model;
  };
  it('20 Kannada rows keep serenity on Letter to two pages', async () => {
    const r = await renderInvoiceLaidOut({ model: kannadaRows(20), prefs: { ...defaultRenderPrefs(), templateId: 'serenity', pageSize: 'LETTER' } });
    expect(r.pages).toBe(2);
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
  });
  it.each(DRAWN_TEMPLATE_IDS)('%s: Kannada descriptions keep their ink clear of the line under them', async (templateId) => {
    const model = kannadaRows(3); // the only text in Kannada
    const r = await renderInvoiceLaidOut({ model, prefs: { ...defaultRenderPrefs(), templateId } });
    expect(r.issues.filter((i) => i.code === 'overlap')).toEqual([]);
    const lines = drawnLines(r.layout, true);
    const described = lines.filter((l) => /[\u0C80-\u0CFF]/u.test(l.text));
    expect(described.length).toBeGreaterThan(0);
    for (const { gap, what } of inkGapsUnder(described, lines)) expect(gap, what).toBeGreaterThanOrEqual(0);
  });
});

// A name's last line may reach under its box as far as the room there: above the ink of the line under it,
// or into the gap over a rule. The header then takes no more room than the name's own marks: a Telugu
// supplier and signatory keep cobalt-stripe on Letter to the three pages 40 rows took with the role's leading.
describe('names in a script of India over what is under them', () => {
  const telugu = 'శ్రీ వెంకటేశ్వర ట్రేడర్స్ శ్రీ వెంకటేశ్వర ట్రేడర్స్ శ్రీ వెంకటేశ్వర ట్రేడర్స్';
  const kannada = 'ಶ್ರೀ ಕೃಷ್ಣ ಎಂಟರ್‌ಪ್ರೈಸಸ್ ಶ್ರೀ ಕೃಷ್ಣ ಎಂಟರ್‌ಪ್ರೈಸಸ್ ಶ್ರೀ';
  const named = (lines: number, supplier: string, signatory: string, designation: string) => {
    const model = buildInvoiceDocModel({ invoice: fixtureInvoice('SC/2026-001', lines, true), appVersion: 'test' });
    model.supplier.name = supplier;
    model.signature = { ...model.signature, name: signatory, designation };
    return model;
  };
  it('a Telugu supplier and signatory keep cobalt-stripe on Letter to three pages over 40 rows', async () => {
    const model = named(40, telugu, 'శ్రీ వెంకటేశ్వర ట్రేడర్స్', 'Partner');
    const r = await renderInvoiceLaidOut({ model, prefs: { ...defaultRenderPrefs(), templateId: 'cobalt-stripe', pageSize: 'LETTER' } });
    expect(r.pages).toBe(3);
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
  });
  // Three times a sample name: its last line may be one word, set higher than the lines over it.
  const thrice = (script: string) => Array(3).fill(SCRIPT_SAMPLES.find((x) => x.script === script)!.text).join(' ');
  const cases = DRAWN_TEMPLATE_IDS.flatMap((templateId) => [
    [templateId, 'Kannada', kannada, 'ಶ್ರೀ ಕೃಷ್ಣ', 'ಪಾಲುದಾರ'],
    [templateId, 'Telugu', telugu, 'శ్రీ వెంకటేశ్వర', 'Partner'],
    [templateId, 'Kannada', thrice('Kannada'), thrice('Kannada'), 'Partner'],
    [templateId, 'Malayalam', thrice('Malayalam'), 'ശ്രീ കൃഷ്ണ', thrice('Malayalam')],
  ] as const);
  it.each(cases)('%s: a %s supplier name and signatory keep their ink clear of the lines under them', async (templateId, _script, supplier, signatory, designation) => {
    const r = await renderInvoiceLaidOut({ model: named(3, supplier, signatory, designation), prefs: { ...defaultRenderPrefs(), templateId } });
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
    const lines = drawnLines(r.layout);
    const scripted = lines.filter((l) => /[\u0C00-\u0D7F]/u.test(l.text));
    expect(scripted.length).toBeGreaterThan(1);
    for (const { gap, what } of inkGapsUnder(scripted, lines)) expect(gap, what).toBeGreaterThanOrEqual(0);
  });
});

// A name in a script of India in a header block may reach under its box above the ink of the text under it
// (its address, the supplier's name under monogram's initials, the gap under the block): the block takes no
// more room than with a Latin name of as many lines, so an Odia supplier keeps monogram on Letter to the one
// page its five lines took with the role's leading, and the ink of each line still keeps clear of the next.
describe('header blocks in a script of India', () => {
  const supplierIn = (text: string) => ({ name: text, address: [text, `${text} 560025`] });
  const render = async (templateId: string, supplier: { name: string; address: string[] }, lines = 3, pageSize: 'A4' | 'LETTER' = 'A4') => {
    const model = buildInvoiceDocModel({ invoice: fixtureInvoice('SC/2026-001', lines, true), appVersion: 'test' });
    model.supplier.name = supplier.name;
    model.supplier.addressLines = supplier.address;
    return renderInvoiceLaidOut({ model, prefs: { ...defaultRenderPrefs(), templateId, pageSize } });
  };
  const heights = (r: Awaited<ReturnType<typeof render>>) => {
    const hs: Record<string, number> = {};
    const visit = (node: NNode) => {
      if (node.id === 'supplier' || node.id === 'doc-title') hs[node.id] = Math.round(node.box.h * 100) / 100;
      node.children.forEach(visit);
    };
    r.layout[0].nodes.forEach(visit);
    return hs;
  };
  // For each template, a script whose marks took its header room below their lines (Odia: monogram's initials).
  const cases = [['linea', 'Telugu'], ['monogram', 'Malayalam'], ['monogram', 'Odia'], ['serenity', 'Telugu'], ['monolith', 'Kannada']] as const;

  it.each(cases)('%s: a supplier in %s takes the header of a Latin one, its ink clear of the line under it', async (templateId, script) => {
    const text = SCRIPT_SAMPLES.find((s) => s.script === script)!.text;
    const r = await render(templateId, supplierIn(text));
    expect(heights(r)).toEqual(heights(await render(templateId, supplierIn('Sri Venkateswara Traders'))));
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
    const lines = drawnLines(r.layout, true);
    const inScript = lines.filter((l) => /[\u0900-\u0DFF]/u.test(l.text));
    expect(inScript.length).toBeGreaterThanOrEqual(3);
    for (const { gap, what } of inkGapsUnder(inScript, lines)) expect(gap, what).toBeGreaterThanOrEqual(0);
  });

  it('an Odia supplier keeps monogram on Letter with five lines to one page', async () => {
    const r = await render('monogram', { name: 'ଶ୍ରୀ ଜଗନ୍ନାଥ ଷ୍ଟୋର୍ସ ଶ୍ରୀ ଜଗନ୍ନାଥ ଷ୍ଟୋର୍ସ ଶ୍ରୀ', address: ['12 Residency Road', 'Bengaluru, Karnataka 560025'] }, 5, 'LETTER');
    expect(r.pages).toBe(1);
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
  });
});

// A name in a script of India whose marks reach under its line's box may reach into the room under the box
// down to the ink of the line under it: where its lines need no more room between them than the role's
// leading, its block is as high as with a Latin name.
describe('header names as high as their marks need', () => {
  const script = (name: string) => SCRIPT_SAMPLES.find((s) => s.script === name)!.text;
  const cases = [
    ['classic', 'supplier', 'supplier', 'Devanagari'], ['classic', 'supplier', 'supplier', 'Odia'], ['classic', 'client', 'client', 'Kannada'],
    ['marble', 'supplier', 'supplier', 'Kannada'], ['marble', 'supplier', 'supplier', 'Telugu'],
    ['highlighter', 'supplier', 'supplier', 'Tamil'], ['highlighter', 'client', 'meta', 'Telugu'],
  ] as const;
  const height = async (templateId: string, party: 'supplier' | 'client', id: string, name: string, pageSize: 'A4' | 'LETTER') => {
    const model = buildInvoiceDocModel({ invoice: fixtureInvoice('SC/2026-001', 3, true), appVersion: 'test' });
    model[party].name = name;
    const r = await renderInvoiceLaidOut({ model, prefs: { ...defaultRenderPrefs(), templateId, pageSize } });
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
    let h: number | undefined;
    const visit = (node: NNode) => {
      if (node.id === id && h === undefined) h = node.box.h;
      node.children.forEach(visit);
    };
    r.layout[0].nodes.forEach(visit);
    return h;
  };
  it.each(cases)('%s: a %s name keeps the %s block as high as a Latin one, in %s', async (templateId, party, id, scriptName) => {
    for (const pageSize of ['A4', 'LETTER'] as const) {
      const latin = await height(templateId, party, id, 'Sri Ganesh Traders', pageSize);
      expect(latin).toBeDefined();
      expect(await height(templateId, party, id, script(scriptName), pageSize), pageSize).toBeCloseTo(latin!, 2);
    }
  });
});

// With its name and signatory in a script of India, a 39-line classic invoice on A4 ends its third page with
// the closing block, as it does with the role's leading: the name's marks take the room over the address.
describe('a classic invoice named in a script of India', () => {
  const name = (script: string, words: number) => {
    const w = SCRIPT_SAMPLES.find((s) => s.script === script)!.text.split(' ');
    return Array.from({ length: words }, (_, i) => w[i % w.length]).join(' ');
  };
  it.each([['Telugu', 3], ['Gurmukhi', 7]] as const)('in %s (%i words) keeps 39 lines on three A4 pages', async (script, words) => {
    const supplier = { ...sampleSupplier(true), vendorName: name(script, words), signatoryName: name(script, 3) };
    const invoice = { ...fixtureInvoice('SC/2026-010', 39, true), vendorSnapshot: JSON.stringify(supplier) };
    const model = buildInvoiceDocModel({ invoice, vendor: supplier, appVersion: 'test' });
    const r = await renderInvoiceLaidOut({ model, prefs: { ...defaultRenderPrefs(), templateId: 'classic', pageSize: 'A4' } });
    expect(r.pages).toBe(3);
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
  });
});

// The supplier's name in the ledger and band headers may reach under its box as far as the ink under it
// (crimson-grid's rule, tangerine-ledger's meta lines, slate-band's title band, teal-swoosh's title):
// a name whose lines need no more room than Latin ones takes no more header than a Latin name on as many
// lines, and the deepest marks (Kannada's) keep clear of what is under them.
describe('supplier names in the brand headers', () => {
  const sample = (script: string) => SCRIPT_SAMPLES.find((s) => s.script === script)!.text;
  /** One name and the same on two lines (the ledger headers' names are as wide as a line, up to their limit). */
  const names = (text: string) => [text, Array.from({ length: 4 }, () => text).join(' ')];
  const layoutOf = async (templateId: string, name: string) => {
    const model = buildInvoiceDocModel({ invoice: fixtureInvoice('SC/2026-001', 3, true), appVersion: 'test' });
    model.supplier.name = name;
    return renderInvoiceLaidOut({ model, prefs: { ...defaultRenderPrefs(), templateId } });
  };
  /** The brand block, its name's lines, and the top of the nearest ink under its box across the name's width. */
  const header = (page: NNode[], name: string) => {
    const all: NNode[] = [];
    const visit = (node: NNode) => { all.push(node); node.children.forEach(visit); };
    page.forEach(visit);
    const block = all.find((n) => n.id === 'supplier')!;
    const inBlock = new Set<NNode>();
    const mark = (node: NNode) => { inBlock.add(node); node.children.forEach(mark); };
    mark(block);
    const lines = all.find((n) => inBlock.has(n) && n.type === 'text' && n.text === name)?.lines ?? [];
    const left = Math.min(...lines.map((l) => l.x));
    const right = Math.max(...lines.map((l) => l.x + l.w));
    const across = (x: number, w: number) => Math.min(right, x + w) - Math.max(left, x) > 0.5;
    const inks = all.filter((n) => !inBlock.has(n)).flatMap((n) => {
      if (n.type === 'text') return (n.lines ?? []).filter((l) => l.text.trim() && across(l.x, l.w)).map((l) => l.y + (l.ink?.top ?? 0));
      // A view with nothing in it is a rule or a band.
      return n.type === 'view' && n.children.length === 0 && n.box.h > 0 && across(n.box.x, n.box.w) ? [n.box.y] : [];
    });
    return { block, lines, inkUnder: Math.min(...inks.filter((y) => y >= block.box.y)) };
  };
  const cases = [
    ['crimson-grid', 'Tamil'], ['tangerine-ledger', 'Telugu'], ['slate-band', 'Telugu'], ['teal-swoosh', 'Telugu'],
  ] as const;
  it.each(cases)('%s gives a %s name a header as high as a Latin name on as many lines', async (templateId, script) => {
    for (const name of names(sample(script))) {
      const r = await layoutOf(templateId, name);
      const { block, lines } = header(r.layout[0].nodes, name);
      expect(block.box.h, name).toBeCloseTo(lines.length * lookupTemplate(templateId).roles.brand.leading!, 2);
      expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
    }
  });
  it.each(cases.map(([t]) => t))('%s keeps the marks of a Kannada name clear of the ink under it', async (templateId) => {
    for (const name of names(sample('Kannada'))) {
      const r = await layoutOf(templateId, name);
      const { lines, inkUnder } = header(r.layout[0].nodes, name);
      const last = lines[lines.length - 1];
      expect(inkUnder - (last.y + (last.ink?.bottom ?? last.h)), name).toBeGreaterThanOrEqual(0);
      expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
    }
  });
});

// A party block's name and lines in a script of India may reach under their boxes above the ink of the line
// under them, so the parties take no more room than their marks need: a Kannada supplier and signatory keep
// an 11-line invoice in tangerine-ledger on Letter to the one page it took with the roles' leadings.
describe('party blocks in a script of India', () => {
  it('a Kannada supplier and signatory keep an 11-line tangerine-ledger invoice on Letter to one page, with no finding', async () => {
    const model = buildInvoiceDocModel({ invoice: fixtureInvoice('SC/2026-010', 11, true), appVersion: 'test' });
    const kannada = SCRIPT_SAMPLES.find((s) => s.script === 'Kannada')!.text;
    model.supplier.name = kannada;
    model.signature.name = kannada;
    const r = await renderInvoiceLaidOut({ model, prefs: { ...defaultRenderPrefs(), templateId: 'tangerine-ledger', pageSize: 'LETTER' } });
    expect(r.pages).toBe(1);
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);
  });
});
