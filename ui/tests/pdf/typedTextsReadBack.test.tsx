// Every free text of an invoice, in a script of India with one Latin letter, "×", a transliterated
// letter, a Cyrillic letter or a combining mark in it, read back from the PDF in every template:
// the PDF holds each text as typed (after NFC), with no dotted circle put before a vowel sign.
import { beforeAll, describe, expect, it } from 'vitest';
import { renderInvoicePdf } from '../../src/pdf/assembly/renderInvoicePdf';
import { fixtureInvoice, sampleSupplier } from '../../src/pdf/fixtures/selftestFixtures';
import { buildInvoiceDocModel } from '../../src/pdf/model/docModel';
import { defaultRenderPrefs } from '../../src/pdf/model/renderPrefs';
import type { BankAccount } from '../../src/invoice/types';
import { DRAWN_TEMPLATE_IDS } from '../../scripts/templateIds';
import { pdfDrawnText } from '../../scripts/popplerFacts.mjs';
import { fonts } from './setup';

beforeAll(fonts);

/**
 * The texts, by field: each script of India with vowel signs that decompose (Tamil "ொ", Kannada
 * "ೀ", Malayalam "ോ", Bengali "ো", Odia "ୋ", Telugu "ై") or letters that do (Devanagari "क़",
 * Gurmukhi "ਸ਼", Odia "ଡ଼"), beside a letter that has marks; and a supplier's name with "ऩ" and "ऱ",
 * which a face that has them composed (Poppins) draws in another font once decomposed.
 */
const TEXTS = {
  vendorName: 'क़िला ऩऱ चौक',
  accountName: 'ஈரோடு Café',
  vendorAddress: ['ಶ್ರೀ ಗಣೇಶ ರಸ್ತೆ Señor', 'കൊച്ചി റോഡ് × 2'],
  clientName: 'கொங்கு ஸ்டோர்ஸ் (Señor)',
  clientAddress: ['কোলকাতা বৌবাজার Śrī', 'ଓଡ଼ିଶା ଭୋଜନ Дом'],
  poNumber: 'తైలం Café 7',
  descriptions: ['கொத்தமல்லி தூள் × 2', 'कऱ्हाड ज़रूरी Café', 'ਸ਼ਹਿਰ ਖ਼ਾਲਸਾ Cafe\u0301'],
  notes: ['ગુજરાત ભોજન Śrī', 'తైలం దుకాణం Дом'],
  bankName: 'ಕೊಡಗು ಬ್ಯಾಂಕ್ Café',
  branch: 'കോഴിക്കോട് Señor',
  signatoryName: 'கோபால் Rāo',
  signatoryDesignation: 'ভৌমিক Café',
};

function model() {
  const inv = fixtureInvoice('NS/2026-001', 3, true);
  const vendor = {
    ...sampleSupplier(true),
    vendorName: TEXTS.vendorName, vendorAddress: TEXTS.vendorAddress.join('\n'),
    signatoryName: TEXTS.signatoryName, signatoryDesignation: TEXTS.signatoryDesignation,
  };
  const bank: BankAccount = { id: 1, label: 'Current', bankName: TEXTS.bankName, accountName: TEXTS.accountName, accountNo: '001234567890', branch: TEXTS.branch, ifsc: 'EXMP0001234', isDefault: true };
  const invoice = {
    ...inv,
    items: inv.items.map((it, i) => ({ ...it, description: TEXTS.descriptions[i] })),
    clientName: TEXTS.clientName, clientAddress: TEXTS.clientAddress.join('\n'), poNumber: TEXTS.poNumber, notes: TEXTS.notes.join('\n'),
    bankSnapshot: JSON.stringify(bank), vendorSnapshot: JSON.stringify(vendor),
  };
  return buildInvoiceDocModel({ invoice, vendor, appVersion: '0.0.0-test' });
}

/** A text as compared: NFC, in capitals (a caps role draws it so), without spaces (a text may take two lines). */
const compared = (s: string) => s.normalize('NFC').toUpperCase().replace(/\s+/g, '');

const typed = Object.values(TEXTS).flat();

describe.each(['A4', 'LETTER'] as const)('on %s', (pageSize) => {
  it.each(DRAWN_TEMPLATE_IDS)('%s prints every free text as typed', async (templateId) => {
    const r = await renderInvoicePdf({ model: model(), prefs: { ...defaultRenderPrefs(), templateId, pageSize } });
    const text = pdfDrawnText(r.bytes);
    expect(text).not.toContain('\u25cc');
    const read = compared(text);
    expect(typed.filter((t) => !read.includes(compared(t)))).toEqual([]);
  });
});
