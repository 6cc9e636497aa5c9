// The supplier's particulars whole and legible in every template: over invoices
// whose supplier has a long address of one to five lines, phones as businesses
// list them and e-mails of up to 75 characters (tests/pdf/businessCases.ts,
// shape "contacts"), on A4 and Letter, the supplier's address lines, phone and
// GSTIN stand whole in the drawn text (a block may cut them only when another
// prints them whole), no text is drawn under 6 pt, no e-mail takes more
// than two lines and no number of a phone is split between its groups, in 0–9
// or in the digits of India's scripts (but by a contact strip or band, to print
// the whole phone rather than cut it). The closing block, which carries the contacts in several
// templates, is drawn at its planned height, on the pages planned.
import { readFileSync } from 'node:fs';
import { resolve } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { frameForPrefs, renderInvoiceLaidOut } from '../../src/pdf/assembly/renderInvoicePdf';
import { DRAWN_TEMPLATE_IDS } from '../../scripts/templateIds';
import { pdfDrawnText } from '../../scripts/popplerFacts.mjs';
import { businessCase } from './businessCases';
import { pdfFontSizes } from './pdfFontSizes';
import { breaksInside, drawsWhole, linesDrawing, linesOverFooter, linesSpent, numbersSplit, separatorsLeading, textsDrawing } from './contactFacts';
import { CONTACT_EMAILS, CONTACT_PHONES, contactsCase, drawnHeights, plannedHeights, plannedPageCount } from './sweepCases';
import { fonts } from './setup';

beforeAll(fonts);

const image = `data:image/png;base64,${readFileSync(resolve(__dirname, '../../public/brand/favicon-32.png')).toString('base64')}`;
/** Addresses of two to five lines; a 75-character e-mail with a 58- and a 34-character phone list. */
const SEEDS = [1, 2, 3, 4];
const FLOOR = 6;

const squeeze = (s: string) => s.replace(/\s+/g, '');
/** A text's digits (of any script), each run of other characters a space: a line break inside a number leaves it whole. */
const pdfDigits = (s: string) => squeeze(s).replace(/\P{Nd}+/gu, ' ');
const inDigits = (text: string, zero: number) => text.replace(/[0-9]/g, (d) => String.fromCharCode(zero + Number(d)));
/** The 126-character phone in Devanagari digits; one mobile number in Tamil's, whose wide digits fill slate-band's strip at 6 pt. */
const DEVANAGARI_PHONE = inDigits(CONTACT_PHONES[126], 0x966);
const TAMIL_PHONE = inDigits(CONTACT_PHONES[15], 0xbe6);

describe.each(DRAWN_TEMPLATE_IDS.flatMap((id) => (['A4', 'LETTER'] as const).map((paper) => [id, paper] as const)))('%s on %s', (templateId, paper) => {
  it('prints the supplier\'s address, phone and GSTIN whole, nothing under 6 pt, no e-mail over two lines', async () => {
    for (const seed of SEEDS) {
      const c = businessCase(seed, 'contacts', paper, image);
      const prefs = { ...c.prefs, templateId };
      const r = await renderInvoiceLaidOut({ model: c.model, prefs });
      expect(r.issues.filter((i) => i.severity === 'error'), c.label).toEqual([]);
      expect(Math.abs(drawnHeights(r.layout).closing - plannedHeights(r.plan).closing), c.label).toBeLessThanOrEqual(1);
      expect(r.pages, c.label).toBe(plannedPageCount(r.plan, frameForPrefs(prefs).contentHeight));
      const drawn = squeeze(pdfDrawnText(r.bytes));
      const s = c.model.supplier;
      for (const t of [...s.addressLines, s.phone, s.showGstin ? s.gstin ?? '' : '']) expect(drawn.includes(squeeze(t)), `${c.label}: "${t}"`).toBe(true);
      expect(Math.min(...pdfFontSizes(r.bytes)), c.label).toBeGreaterThanOrEqual(FLOOR);
      expect(linesSpent(r.layout, s.email), `${c.label}: ${s.email}`).toBeGreaterThanOrEqual(1);
      expect(linesSpent(r.layout, s.email), `${c.label}: ${s.email}`).toBeLessThanOrEqual(2);
      expect(numbersSplit(r.layout, s.phone), c.label).toEqual([]);
    }
  });

  it('keeps each number of a phone in Devanagari or Tamil digits whole on a line', async () => {
    for (const phone of [DEVANAGARI_PHONE, TAMIL_PHONE]) {
      const c = contactsCase(2, image, phone, CONTACT_EMAILS[30], paper);
      const r = await renderInvoiceLaidOut({ model: c.model, prefs: { ...c.prefs, templateId } });
      expect(r.issues.filter((i) => i.severity === 'error'), c.label).toEqual([]);
      expect(numbersSplit(r.layout, phone), c.label).toEqual([]);
      expect(squeeze(pdfDrawnText(r.bytes)).includes(squeeze(phone)), c.label).toBe(true);
    }
  });
});

// Long phones (several numbers, extensions) and e-mails in the templates that print the supplier's
// contacts in a band, a strip or a footer, and in the side columns that break them: nothing under
// 6 pt, a phone broken only at a space or after punctuation, never inside a word or a number (not
// "+91 9" / "4470", "(Sal" / "es)" or "+91 98450" / "12345"), no text reaching into the page footer (slate-band's strip keeps to its room above it), no
// e-mail over two lines, the supplier's phone and e-mail whole in the drawn text, and the closing
// block and the pages as planned.
describe('long contacts in the contact bands', () => {
  const BANDS = ['slate-band', 'crimson-grid', 'cobalt-stripe', 'marble', 'highlighter', 'monolith', 'purple-pop'];
  /** Seed 2's invoice has four lines: purple-pop draws it in its design form, whose contacts column is the narrowest. */
  const SEED = 2;
  it.each([
    [90, 30, ['A4', 'LETTER']],
    [158, 90, ['A4', 'LETTER']],
    [126, 90, ['LETTER']],
    [15, 90, ['A4']],
  ] as const)('a %i-character phone and a %i-character e-mail', async (phoneLength, emailLength, papers) => {
    const phone = CONTACT_PHONES[phoneLength];
    const email = CONTACT_EMAILS[emailLength];
    for (const templateId of BANDS) {
      for (const paper of papers) {
        const c = contactsCase(SEED, image, phone, email, paper);
        const label = `${templateId}, ${c.label}`;
        const r = await renderInvoiceLaidOut({ model: c.model, prefs: { ...c.prefs, templateId } });
        expect(r.issues.filter((i) => i.severity === 'error'), label).toEqual([]);
        expect(Math.abs(drawnHeights(r.layout).closing - plannedHeights(r.plan).closing), label).toBeLessThanOrEqual(1);
        expect(r.pages, label).toBe(plannedPageCount(r.plan, frameForPrefs({ ...c.prefs, templateId }).contentHeight));
        expect(Math.min(...pdfFontSizes(r.bytes)), label).toBeGreaterThanOrEqual(FLOOR);
        expect(numbersSplit(r.layout, phone), label).toEqual([]);
        expect(linesOverFooter(r.layout), label).toEqual([]);
        expect(linesSpent(r.layout, email), label).toBeGreaterThanOrEqual(1);
        expect(linesSpent(r.layout, email), label).toBeLessThanOrEqual(2);
        const drawn = squeeze(pdfDrawnText(r.bytes));
        for (const t of [phone, email]) expect(drawn.includes(squeeze(t)), `${label}: "${t}"`).toBe(true);
      }
    }
  });
});

// Where the phone, the e-mail and the address stand side by side, the phone's column takes room
// from the others only to keep each of its numbers whole, or to print it uncut, and only room they
// can give while they still fit: a number that cannot be whole (33 digits with no groups) leaves
// the address beside it whole in slate-band's strip; a mobile beside an e-mail whose column is
// wider than its lines is drawn whole in cobalt-stripe's footer, and 26 Tamil digits beside a short
// address in purple-pop's; an area code in brackets stays on the line of its number in
// slate-band's strip (in Tamil's digits and in 0–9), where the e-mail beside it leaves room. Four
// numbers with area codes, whose whole numbers take more lines than slate-band's strip has in its
// share, in either order and on either paper, and beside an e-mail the strip cuts: every number is
// printed wherever the phone is, and the layout check reports nothing (the strip cuts the e-mail
// to its two lines as planned). A 158-character phone beside that e-mail cannot have the room it
// needs, and is reported cut. Numbers separated by " / " beside an ordinary address of three
// lines and an 84-character e-mail, both cut to the strip's two lines: no line starts with the
// separator (but after a number that ends its line with its label, where even the legible floor
// cannot have both), no label is parted from its number, and nothing is reported.
describe('a phone column beside the e-mail and the address', () => {
  const TAMIL_26 = inDigits('12345678901234567890123456', 0xbe6);
  const SHORT_ADDRESS = ['12 Residency Road', 'Bengaluru, Karnataka 560025'];
  const FOUR = ['(044) 2345 6789', '(0424) 221 2345', '(080) 2661 2345', '(0821) 242 1421'];
  const ORDINARY_ADDRESS = ['Shop No. 4 and 5, Ground Floor, Sri Lakshmi Complex, Opposite Government Bus Stand, Sayyaji Rao Road', 'Devaraja Mohalla', 'Mysuru 570001, Karnataka'];
  const EMAIL_84 = 'accounts.receivables.departments@sri-lakshmi-enterprises-mysuru.karnataka-traders.in';
  it.each([
    ['slate-band', 'A4', '123456789012345678901234567890123', 'accounts.receivables@kalaburagi-precision-castings-and-forgings.co.in',
      ['Plot No. 14-B, KIADB Industrial Area', 'Nandur Kesaratgi, Phase III', 'Kalaburagi 585105'], 'joined', 'printed', []],
    ['cobalt-stripe', 'LETTER', CONTACT_PHONES[15], 'accounts.receivables.department@sri-venkateswara-precision-components.co.in',
      ['Unit 1204, Tower B, Prestige Tech Park', 'Outer Ring Road, Marathahalli', 'Bengaluru 560103', 'www.sahyadri-agro-foods.in'], 'joined', 'whole', []],
    ['purple-pop', 'A4', TAMIL_26, CONTACT_EMAILS[30], SHORT_ADDRESS, 'lines', 'whole', []],
    ['slate-band', 'A4', inDigits('(080) 2661-2345 Ext. 21 / 22 / 23', 0xbe6), CONTACT_EMAILS[30], SHORT_ADDRESS, 'joined', 'whole', []],
    ['slate-band', 'LETTER', '(080) 2661-2345 / (080) 2661-2346', CONTACT_EMAILS[30], SHORT_ADDRESS, 'joined', 'whole', []],
    ['slate-band', 'A4', FOUR.join(', '), CONTACT_EMAILS[30], SHORT_ADDRESS, 'joined', 'whole', []],
    ['slate-band', 'LETTER', FOUR.join(', '), CONTACT_EMAILS[30], SHORT_ADDRESS, 'joined', 'whole', []],
    ['slate-band', 'A4', [...FOUR].reverse().join(', '), CONTACT_EMAILS[30], SHORT_ADDRESS, 'joined', 'whole', []],
    ['slate-band', 'LETTER', [...FOUR].reverse().join(', '), CONTACT_EMAILS[30], SHORT_ADDRESS, 'joined', 'whole', []],
    ['slate-band', 'A4', FOUR.join(', '), CONTACT_EMAILS[90], SHORT_ADDRESS, 'joined', 'printed', []],
    ['slate-band', 'LETTER', [...FOUR].reverse().join(', '), CONTACT_EMAILS[90], SHORT_ADDRESS, 'joined', 'printed', []],
    ['slate-band', 'A4', CONTACT_PHONES[158], CONTACT_EMAILS[90], SHORT_ADDRESS, 'joined', 'cut', [CONTACT_PHONES[158]], ['/ +91 80 2783 4411 ext 216,']],
    ['slate-band', 'A4', '+91 821 2421421 Ext. 12 / +91 94480 12345 / 1800 425 1234', EMAIL_84, ORDINARY_ADDRESS, 'lines', 'whole', [], [], ['Ext. 12 /']],
    ['slate-band', 'A4', '+91 94480 12345 / 1800 425 1234 / 080 2661 2345', EMAIL_84, ORDINARY_ADDRESS, 'lines', 'whole', []],
    ['slate-band', 'A4', FOUR.join(' / '), EMAIL_84, ORDINARY_ADDRESS, 'lines', 'printed', []],
  ] as const)('%s on %s (row %#)', async (templateId, paper, phone, email, addressLines, addressAs, phoneAs, reported, leading: readonly string[] = [], together: readonly string[] = []) => {
    const c = contactsCase(2, image, phone, email, paper);
    const model = { ...c.model, supplier: { ...c.model.supplier, addressLines: [...addressLines] } };
    const prefs = { ...c.prefs, templateId };
    const r = await renderInvoiceLaidOut({ model, prefs });
    expect(r.issues.filter((i) => i.severity === 'error'), c.label).toEqual([]);
    expect(Math.abs(drawnHeights(r.layout).closing - plannedHeights(r.plan).closing), c.label).toBeLessThanOrEqual(1);
    for (const t of addressAs === 'joined' ? [addressLines.join(', ')] : addressLines) expect(drawsWhole(r.layout, t), `${c.label}: "${t}"`).toBe(true);
    expect(linesSpent(r.layout, email), c.label).toBeLessThanOrEqual(2);
    if (phoneAs === 'whole') expect(breaksInside(r.layout, phone), c.label).toEqual([]);
    // A separator ends its line, unless the number before it ends the line above with its label
    // ("… Ext. 12" / "/ +91 …"), which it is not parted from.
    expect(separatorsLeading(r.layout, phone), c.label).toEqual(leading);
    for (const t of together) expect(linesDrawing(r.layout, phone).some((l) => l.includes(t)), `${c.label}: "${t}" on one line`).toBe(true);
    // The layout check reports the contacts cut (on every page that draws them), and nothing else.
    const named = (i: { message: string }) => reported.find((t) => i.message.includes(t.slice(0, 30))) ?? i.message;
    expect(new Set(r.issues.map(named)), c.label).toEqual(new Set(reported));
    if (phoneAs !== 'cut') {
      // Every number, group by group, in the PDF's text as often as blocks print the phone.
      const blocks = textsDrawing(r.layout, phone);
      expect(blocks, c.label).toBeGreaterThanOrEqual(1);
      expect(pdfDigits(pdfDrawnText(r.bytes)).split(pdfDigits(phone).trim()).length - 1, `${c.label}: ${pdfDigits(phone)}`).toBe(blocks);
    }
  });
});
