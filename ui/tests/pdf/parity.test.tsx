// The renderer must break lines exactly as the planner does, or every planned
// height is wrong. Renders a corpus of texts in several roles and widths and
// compares the laid-out lines and heights with wrapLines.
import { beforeAll, describe, expect, it } from 'vitest';
import { Document, Page, View } from '@react-pdf/renderer';
import { renderCore } from '../../src/pdf/audit/renderCore';
import { AvailableWidthProvider, Txt } from '../../src/pdf/kit/components';
import { textLeading, wrapRole } from '../../src/pdf/kit/measure';
import { type Role, type RoleName } from '../../src/pdf/model/typography';
import type { NNode } from '../../src/pdf/audit/normalize';
import { NEUTRAL_VARIANTS } from '../../src/pdf/templates/neutral';
import { PURPLE_POP_ROLES } from '../../src/pdf/templates/purplePop';
import { CITRUS_ROLES } from '../../src/pdf/templates/citrusSplit';
import { fonts } from './setup';

beforeAll(fonts);

const WORDS = [
  'invoice', 'well-known', 'module', 'delivery', 'review', '₹1,200.00', 'per', 'hour', 'co-op', 'session', 'GSTIN:', '29ABCDE1234F1ZW',
  'Bengaluru', 'Koramangala', 'of', 'a', 'and', 'state-of-the-art', 'x', '12.5', 'km', 'Workshop', 'नमस्ते', 'Straße', 'naïve',
  'AVAILABILITY', 'WAVE', 'Tax', 'payable', 'reverse-charge', 'e-mail', 'accounts@selftest-studio.example', '(9%)', '—', 'Total:',
  'fee₹100', 'abc₹-def', 'नमस्ते-world', 'x\u00ady',
];

const JOST: Role = { face: 'Now', weight: 400, size: 10, leading: 14 };
const DEVANAGARI: Role = { face: 'Noto Sans Devanagari', weight: 700, size: 9, leading: 13, tracking: 0.05 };
// Roles of the neutral and northline families: Montserrat and Open Sans with tracking and caps, DM Sans, and
// the substitutes of the licensed faces (Gotham at 96 %). Negative tracking is used only for one-word titles.
const FAMILY_ROLES: Role[] = [
  NEUTRAL_VARIANTS.linea.roles.tableBody, NEUTRAL_VARIANTS.linea.roles.label, NEUTRAL_VARIANTS.monogram.roles.address,
  NEUTRAL_VARIANTS.serenity.roles.tableHead, PURPLE_POP_ROLES.clientLine, PURPLE_POP_ROLES.bullet, PURPLE_POP_ROLES.tableBody,
  PURPLE_POP_ROLES.pill, CITRUS_ROLES.tableBody, CITRUS_ROLES.bank, CITRUS_ROLES.metaValue, CITRUS_ROLES.clientName,
];

function corpus(count: number): Array<{ text: string; role: RoleName | Role; width: number }> {
  let seed = 12345;
  const rnd = () => {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    return seed / 2147483648;
  };
  const roles: Array<RoleName | Role> = ['body', 'bodyStrong', 'tableBody', 'tableHead', 'small', 'label', 'h2', 'fine', JOST, DEVANAGARI, ...FAMILY_ROLES];
  return Array.from({ length: count }, (_, i) => {
    const n = 3 + Math.floor(rnd() * 22);
    const words = Array.from({ length: n }, () => WORDS[Math.floor(rnd() * WORDS.length)]);
    return { text: words.join(' '), role: roles[i % roles.length], width: Math.round((40 + rnd() * 260) * 100) / 100 };
  });
}

function texts(nodes: NNode[], out: NNode[] = []): NNode[] {
  for (const n of nodes) {
    if (n.type === 'text' && n.id?.startsWith('p-')) out.push(n);
    texts(n.children, out);
  }
  return out;
}

describe('line-breaking parity with the planner', () => {
  it('lays out the planner lines and heights for 300 paragraphs', async () => {
    const items = corpus(300);
    const doc = (
      <Document>
        <Page size={[2000, 60000]} style={{ padding: 20 }}>
          <AvailableWidthProvider width={1960}>
            {items.map((it, i) => (
              <View key={i} style={{ width: it.width, marginBottom: 4 }}>
                <Txt id={`p-${i}`} role={it.role}>{it.text}</Txt>
              </View>
            ))}
          </AvailableWidthProvider>
        </Page>
      </Document>
    );
    const out = await renderCore(doc);
    const nodes = texts(out.layout.flatMap((p) => p.nodes));
    expect(nodes).toHaveLength(items.length);
    const mismatches: string[] = [];
    nodes.forEach((node) => {
      const it = items[Number(node.id!.slice(2))];
      // soft hyphens are not drawn: compare the visible text
      const planned = wrapRole(it.text, it.role, it.width).map((l) => l.replace(/\u00ad/g, ''));
      const laid = (node.lines ?? []).map((l) => l.text.replace(/\s+$/, '').replace(/\u00ad/g, ''));
      if (JSON.stringify(planned) !== JSON.stringify(laid)) mismatches.push(`${node.id} ${typeof it.role === 'string' ? it.role : it.role.face} ${it.width}: ${JSON.stringify(planned)} vs ${JSON.stringify(laid)}`);
      const height = planned.length * textLeading(it.role, it.text);
      if (Math.abs(node.box.h - height) > 0.01) mismatches.push(`${node.id}: planned ${height} pt, laid out ${node.box.h} pt`);
    });
    expect(mismatches).toEqual([]);
  }, 180_000);
});

describe('table cells with words wider than their column', () => {
  it('draws chunked words and fitted amounts at the planned row heights, inside their cells', async () => {
    const { ItemsTable } = await import('../../src/pdf/kit/components');
    const { planItemsTable } = await import('../../src/pdf/kit/itemsTable');
    const { buildPageFrame, PAGE_SIZES } = await import('../../src/pdf/kit/frame');
    const descriptions = [
      'See https://files.example.com/projects/2026/acme-learning/deliverables/final-report-v3.pdf for details',
      'A1b2C3d4E5f6G7h8I9j0K1l2M3n4O5p6Q7r8S9t0U1v2W3x4Y5z6A7b8C9d0E1f2',
      'accounts.receivable@selftest-studio-with-a-long-domain.example and more words after it',
      'An ordinary description that wraps over two lines in this column width',
    ];
    const rows = descriptions.map((d, i) => [d, i === 2 ? '99839712345678901234' : '998397', { text: i === 0 ? '₹99,99,99,99,999.99' : '₹1,200.00', fit: true }]);
    const input = {
      columns: [{ fill: true }, { fixed: 50 }, { fixed: 70 }], gap: 4, width: 300, header: ['Description', 'HSN/SAC', 'Amount'], rows,
      roles: { head: 'tableHead', body: 'tableBody' }, padY: 6, border: 0.6,
    };
    const plan = planItemsTable(input);
    const frame = buildPageFrame(PAGE_SIZES.A4, { top: 40, right: 255.28, bottom: 24, left: 40 });
    const out = await renderCore(
      <Document>
        <Page size={[595.28, 841.89]} style={{ paddingTop: 40, paddingLeft: 40, paddingRight: 255.28, paddingBottom: 48 }}>
          <AvailableWidthProvider width={300}>
            <ItemsTable {...input} align={['left', 'left', 'right']} />
          </AvailableWidthProvider>
        </Page>
      </Document>,
      { frame },
    );
    expect(out.issues.filter((i) => i.severity === 'error' && i.code !== 'closing-not-at-bottom')).toEqual([]);
    const found: NNode[] = [];
    const walk = (nodes: NNode[]) => nodes.forEach((n) => { if (n.id?.startsWith('tbl-row-')) found.push(n); walk(n.children); });
    walk(out.layout[0].nodes);
    expect(found.map((n) => Math.round(n.box.h * 100) / 100)).toEqual(plan.rowHeights.map((h) => Math.round(h * 100) / 100));
    expect(plan.rowLines[1]).toBeGreaterThan(1);
  });
});

describe('a line that ends at a hyphen', () => {
  it('is measured with the kerning to the next line, as the renderer lays it out', async () => {
    // "OF-THE-" measures 64.48 pt alone in DM Sans Bold 14.87 caps, but its last hyphen kerns with the "A"
    // that starts the next line, and the renderer keeps it on one line at 64.28 pt.
    const role = CITRUS_ROLES.clientName;
    const text = 'reverse-charge state-of-the-art';
    const width = 64.28;
    const out = await renderCore(
      <Document>
        <Page size={[400, 400]} style={{ padding: 20 }}>
          <AvailableWidthProvider width={360}>
            <View style={{ width }}>
              <Txt id="p-0" role={role}>{text}</Txt>
            </View>
          </AvailableWidthProvider>
        </Page>
      </Document>,
    );
    const node = texts(out.layout[0].nodes)[0];
    const laid = (node.lines ?? []).map((l) => l.text.replace(/\s+$/, ''));
    expect(wrapRole(text, role, width)).toEqual(laid);
    expect(laid).toContain('OF-THE-');
  });
});
