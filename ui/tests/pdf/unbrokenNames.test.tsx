// Names written as one word, with no space to break at, in each script of India and in Latin, as
// the supplier's and the client's name in every template on both papers: each keeps to its box
// (in marble's bottom band too), drawn smaller or broken between whole graphemes (never inside a
// cluster, whose shaping a break would ruin), with no error finding of the layout audit, and the
// pages planned are the pages drawn.
import { beforeAll, describe, expect, it } from 'vitest';
import { frameForPrefs, renderInvoiceLaidOut } from '../../src/pdf/assembly/renderInvoicePdf';
import type { NNode } from '../../src/pdf/audit/normalize';
import { fixtureInvoice, sampleSupplier } from '../../src/pdf/fixtures/selftestFixtures';
import { buildInvoiceDocModel } from '../../src/pdf/model/docModel';
import { defaultRenderPrefs } from '../../src/pdf/model/renderPrefs';
import { DRAWN_TEMPLATE_IDS } from '../../scripts/templateIds';
import { plannedPageCount } from './sweepCases';
import { fonts } from './setup';

beforeAll(fonts);

const NAMES: ReadonlyArray<readonly [script: string, name: string]> = [
  ['Latin', 'SrinivasaraghavanIndustrialEnterprisesPrivateLimited'],
  ['Devanagari', 'श्रीगणेशट्रेडर्सएंडमैन्युफैक्चरर्सप्राइवेटलिमिटेड'],
  ['Bengali', 'শ্রীদুর্গাবস্ত্রালয়এন্টারপ্রাইজপ্রাইভেটলিমিটেড'],
  ['Gurmukhi', 'ਸ਼੍ਰੀਗੁਰੂਕ੍ਰਿਪਾਸਟੋਰਐਂਡਟ੍ਰੇਡਰਜ਼ਪ੍ਰਾਈਵੇਟਲਿਮਿਟੇਡ'],
  ['Gujarati', 'શ્રીઅંબિકાક્ષેત્રટ્રેડર્સએન્ડકંપનીપ્રાઇવેટલિમિટેડ'],
  ['Odia', 'ଶ୍ରୀଜଗନ୍ନାଥଷ୍ଟୋର୍ସଏଣ୍ଡଟ୍ରେଡର୍ସପ୍ରାଇଭେଟଲିମିଟେଡ'],
  ['Tamil', 'மீனாட்சிசுந்தரேஸ்வரர்எண்ணெய்ஆலைதனியார்நிறுவனம்'],
  ['Telugu', 'శ్రీవెంకటేశ్వరట్రేడర్స్అండ్కంపెనీప్రైవేట్లిమిటెడ్'],
  ['Kannada', 'ಶ್ರೀಕೃಷ್ಣಎಂಟರ್ಪ್ರೈಸಸ್ಮತ್ತುಕಂಪನಿಪ್ರೈವೇಟ್ಲಿಮಿಟೆಡ್'],
  ['Malayalam', 'ശ്രീകൃഷ്ണട്രേഡേഴ്സ്ആൻഡ്കമ്പനിപ്രൈവറ്റ്ലിമിറ്റഡ്'],
];

const GRAPHEMES = new Intl.Segmenter('und', { granularity: 'grapheme' });

/** Where a grapheme of the text starts (and the text ends), in UTF-16 units. */
function graphemeStarts(text: string): Set<number> {
  const at = new Set([text.length]);
  for (const { index } of GRAPHEMES.segment(text)) at.add(index);
  return at;
}

/**
 * Drawn texts compare as typed: the renderer hands back two-part vowel signs decomposed, its line
 * breaks, and a name in a capitals role upper-cased.
 */
const asTyped = (text: string): string => text.normalize('NFC').replace(/\s/g, '').toUpperCase();

/** The text nodes that draw the whole name (not cut with "…"). */
function nameNodes(nodes: readonly NNode[], name: string, out: NNode[] = []): NNode[] {
  for (const n of nodes) {
    if (n.type === 'text' && n.lines?.length && asTyped(n.text ?? '') === name) out.push(n);
    nameNodes(n.children, name, out);
  }
  return out;
}

describe.each(DRAWN_TEMPLATE_IDS.flatMap((id) => (['A4', 'LETTER'] as const).map((size) => [id, size] as const)))('%s on %s', (templateId, pageSize) => {
  it.each(NAMES)('a one-word %s name keeps to its box, broken only between graphemes', async (_script, typed) => {
    const inv = fixtureInvoice('NS/2026-001', 3, true);
    const vendor = { ...sampleSupplier(true), vendorName: typed };
    const model = buildInvoiceDocModel({ invoice: { ...inv, clientName: typed, vendorSnapshot: JSON.stringify(vendor) }, vendor, appVersion: '0.0.0-test' });
    const prefs = { ...defaultRenderPrefs(), templateId, pageSize };
    const r = await renderInvoiceLaidOut({ model, prefs });
    expect(r.issues.filter((i) => i.severity === 'error')).toEqual([]);

    const name = asTyped(typed);
    const starts = graphemeStarts(name);
    const nodes = nameNodes(r.layout.flatMap((p) => p.nodes), name);
    // The supplier's name and the client's, at least.
    expect(nodes.length).toBeGreaterThanOrEqual(2);
    const inside: string[] = [];
    const past: string[] = [];
    for (const node of nodes) {
      let at = 0;
      for (const line of node.lines ?? []) {
        if (!starts.has(at)) inside.push(line.text);
        at += asTyped(line.text).length;
        // The audit leaves decoration (marble's bottom band) out: every line of the name is checked here.
        if (line.x < node.box.x - 0.5 || line.x + line.w > node.box.x + node.box.w + 0.5) past.push(line.text);
      }
    }
    expect(inside, 'lines that start inside a grapheme').toEqual([]);
    expect(past, 'lines past their box').toEqual([]);

    const planned = plannedPageCount(r.plan, frameForPrefs(prefs).contentHeight);
    if (planned !== undefined) expect(r.pages).toBe(planned);
  });
});
