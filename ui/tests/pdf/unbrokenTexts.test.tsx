// Every free text an invoice prints, each one word of 40 to 80 characters with no space to break
// at, in each script the app prints and in Latin written with combining marks, one invoice per
// script, in every template on both papers: nothing runs past its box, the margin or a keep-out
// zone, nothing overlaps, and no line starts after a conjunct torn at its virama (a Tamil pulli
// may end a line: it ends a syllable).
import { beforeAll, describe, expect, it } from 'vitest';
import { renderInvoiceLaidOut, type LaidOutRender } from '../../src/pdf/assembly/renderInvoicePdf';
import type { NNode } from '../../src/pdf/audit/normalize';
import { fixtureInvoice, sampleSupplier } from '../../src/pdf/fixtures/selftestFixtures';
import { buildInvoiceDocModel, type InvoiceDocModel } from '../../src/pdf/model/docModel';
import { defaultRenderPrefs } from '../../src/pdf/model/renderPrefs';
import type { BankAccount } from '../../src/invoice/types';
import { DRAWN_TEMPLATE_IDS } from '../../scripts/templateIds';
import { fonts } from './setup';

beforeAll(fonts);

/** Words of each script run together: every text is cut from its script's run, whole graphemes only. */
const RUNS: Record<string, { run: string; zero: string }> = {
  Latin: { run: 'SrinivasaraghavanIndustrialEnterprisesPrivateLimitedBengaluruKarnatakaWholesaleDistributors', zero: '0' },
  'Latin with combining marks': { run: 'ŚaṅkarācāryaŚrīkṛṣṇaṬhākuraMahārāṣṭraĀndhraPradeśaKarṇāṭakaTamilnāḍu'.normalize('NFD'), zero: '0' },
  Devanagari: { run: 'श्रीगणेशट्रेडर्सएंडमैन्युफैक्चरर्सप्राइवेटलिमिटेडमहालक्ष्मीइंजीनियरिंगवर्क्सबेंगलुरुकर्नाटक', zero: '०' },
  Bengali: { run: 'শ্রীদুর্গাবস্ত্রালয়এন্টারপ্রাইজপ্রাইভেটলিমিটেডকলকাতাপশ্চিমবঙ্গমহাজনপট্টি', zero: '০' },
  Gurmukhi: { run: 'ਸ਼੍ਰੀਗੁਰੂਕ੍ਰਿਪਾਸਟੋਰਐਂਡਟ੍ਰੇਡਰਜ਼ਪ੍ਰਾਈਵੇਟਲਿਮਿਟੇਡਅੰਮ੍ਰਿਤਸਰਪੰਜਾਬਕਾਰਯਾਲਯ', zero: '੦' },
  Gujarati: { run: 'શ્રીઅંબિકાક્ષેત્રટ્રેડર્સએન્ડકંપનીપ્રાઇવેટલિમિટેડઅમદાવાદગુજરાતવ્યાપાર', zero: '૦' },
  Odia: { run: 'ଶ୍ରୀଜଗନ୍ନାଥଷ୍ଟୋର୍ସଏଣ୍ଡଟ୍ରେଡର୍ସପ୍ରାଇଭେଟଲିମିଟେଡଭୁବନେଶ୍ୱରଓଡ଼ିଶାବ୍ୟବସାୟ', zero: '୦' },
  Tamil: { run: 'மீனாட்சிசுந்தரேஸ்வரர்எண்ணெய்ஆலைதனியார்நிறுவனம்சென்னைதமிழ்நாடுவணிகம்', zero: '௦' },
  Telugu: { run: 'శ్రీవెంకటేశ్వరట్రేడర్స్అండ్కంపెనీప్రైవేట్లిమిటెడ్హైదరాబాద్తెలంగాణవ్యాపారం', zero: '౦' },
  Kannada: { run: 'ಶ್ರೀಕೃಷ್ಣಎಂಟರ್ಪ್ರೈಸಸ್ಮತ್ತುಕಂಪನಿಪ್ರೈವೇಟ್ಲಿಮಿಟೆಡ್ಕಾರ್ಯಾಲಯಬೆಂಗಳೂರುಕರ್ನಾಟಕ', zero: '೦' },
  Malayalam: { run: 'ശ്രീകൃഷ്ണട്രേഡേഴ്സ്ആൻഡ്കമ്പനിപ്രൈവറ്റ്ലിമിറ്റഡ്തിരുവനന്തപുരംകേരളംവ്യാപാരം', zero: '൦' },
};

const GRAPHEMES = new Intl.Segmenter('und', { granularity: 'grapheme' });

/** A word of at least `length` characters: the run's graphemes from the `from`-th on, round again when it ends. */
function word(run: string, length: number, from: number): string {
  const g = Array.from(GRAPHEMES.segment(run), (s) => s.segment);
  let out = '';
  for (let i = from; [...out].length < length; i += 1) out += g[i % g.length];
  return out;
}

/** A number of `length` digits in the digits whose zero is given. */
const digits = (zero: string, length: number): string =>
  Array.from({ length }, (_, i) => String.fromCodePoint(zero.codePointAt(0)! + ((7 * i + 3) % 10))).join('');

/**
 * The invoice of a script: its supplier's and client's names, address lines, phone, e-mail, PO
 * number, first item, bank name and branch, signatory and designation, and notes all one word.
 * The Latin signatory's name holds emoji (which no font prints); the one with combining marks
 * has none, so the supplier's name signs.
 */
function invoiceIn(script: string): InvoiceDocModel {
  const { run, zero } = RUNS[script];
  const w = (length: number, from: number) => word(run, length, from);
  const inv = fixtureInvoice('NS/2026-001', 3, true);
  const vendor = {
    ...sampleSupplier(true),
    vendorName: w(46, 0), vendorAddress: `${w(72, 5)}\n${w(60, 11)}`, vendorPhone: `+${digits(zero, 41)}`, vendorEmail: `${w(30, 3)}@${w(24, 17)}.example`,
    signatoryName: script === 'Latin' ? 'Srinivasa🙏Raghavan🇮🇳Industrial👨‍👩‍👧Enterprises' : script === 'Latin with combining marks' ? '' : w(44, 7),
    signatoryDesignation: w(40, 13),
  };
  const bank: BankAccount = { id: 1, label: 'Current', bankName: w(46, 9), accountName: w(46, 0), accountNo: '001234567890', branch: w(42, 15), ifsc: 'EXMP0001234', isDefault: true };
  const invoice = {
    ...inv,
    items: inv.items.map((it, i) => (i === 0 ? { ...it, description: w(78, 2) } : it)),
    clientName: w(48, 4), clientAddress: `${w(76, 6)}\n${w(56, 8)}`, poNumber: w(44, 10), notes: `${w(80, 12)}\n${w(50, 1)}`,
    bankSnapshot: JSON.stringify(bank), vendorSnapshot: JSON.stringify(vendor),
  };
  return buildInvoiceDocModel({ invoice, vendor, appVersion: '0.0.0-test' });
}

/** A virama that joins the letter after it into a conjunct (Tamil's pulli ends a syllable instead). */
const JOINING_VIRAMA = /[\u094D\u09CD\u0A4D\u0ACD\u0B4D\u0C4D\u0CCD\u0D4D]$/u;
const CONSONANT = /^[\u0915-\u0939\u0958-\u095F\u0995-\u09B9\u09DC-\u09DF\u0A15-\u0A39\u0A59-\u0A5E\u0A95-\u0AB9\u0B15-\u0B39\u0B5C-\u0B5F\u0C15-\u0C39\u0C95-\u0CB9\u0CDE\u0D15-\u0D3A]/u;

/** The places where a text's line ends at a joining virama and the next starts with the consonant it joins. */
function tornConjuncts(nodes: readonly NNode[], out: string[] = []): string[] {
  for (const n of nodes) {
    const lines = n.lines ?? [];
    for (let k = 1; k < lines.length; k += 1) {
      const end = lines[k - 1].text.trimEnd();
      if (JOINING_VIRAMA.test(end) && CONSONANT.test(lines[k].text)) out.push(`${end.slice(-4)} | ${lines[k].text.slice(0, 4)}`);
    }
    tornConjuncts(n.children, out);
  }
  return out;
}

const LAYOUT_CODES = new Set(['overflow-x', 'outside-safe-zone', 'overlap', 'keepout']);
const SCRIPTS = Object.keys(RUNS);
const models = new Map(SCRIPTS.map((s) => [s, invoiceIn(s)]));

describe.each(DRAWN_TEMPLATE_IDS.flatMap((id) => (['A4', 'LETTER'] as const).map((size) => [id, size] as const)))('%s on %s', (templateId, pageSize) => {
  // Each invoice is drawn once for both checks.
  const renders = new Map<string, Promise<LaidOutRender>>();
  const render = (script: string) => {
    if (!renders.has(script)) renders.set(script, renderInvoiceLaidOut({ model: models.get(script)!, prefs: { ...defaultRenderPrefs(), templateId, pageSize } }));
    return renders.get(script)!;
  };

  it.each(SCRIPTS)('one-word texts in %s keep to their boxes, the margin and the keep-outs', async (script) => {
    const r = await render(script);
    expect(r.issues.filter((i) => LAYOUT_CODES.has(i.code)).map((i) => `${i.code}: ${i.message}`)).toEqual([]);
  });

  it.each(SCRIPTS)('one-word texts in %s break between conjuncts, not inside one', async (script) => {
    const r = await render(script);
    expect(tornConjuncts(r.layout.flatMap((p) => p.nodes))).toEqual([]);
  });
});
