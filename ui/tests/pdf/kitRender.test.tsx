import type { ReactElement } from 'react';
import { beforeAll, describe, expect, it } from 'vitest';
import { Document, Page, View } from '@react-pdf/renderer';
import { renderCore } from '../../src/pdf/audit/renderCore';
import type { NNode } from '../../src/pdf/audit/normalize';
import { AvailableWidthProvider, ChunkedText, ItemsTable, Row, Txt } from '../../src/pdf/kit/components';
import { buildPageFrame, PAGE_SIZES } from '../../src/pdf/kit/frame';
import { chunkedFit, measureRole } from '../../src/pdf/kit/measure';
import { planItemsTable, type TablePlanInput } from '../../src/pdf/kit/itemsTable';
import { roleMinSize } from '../../src/pdf/model/typography';
import { SCRIPT_SAMPLES } from '../../src/pdf/fixtures/scriptSamples';
import { pdfDrawnText } from '../../scripts/popplerFacts.mjs';
import { fonts } from './setup';

beforeAll(fonts);

const find = (nodes: NNode[], pred: (n: NNode) => boolean, out: NNode[] = []): NNode[] => {
  for (const n of nodes) {
    if (pred(n)) out.push(n);
    find(n.children, pred, out);
  }
  return out;
};

function doc(children: ReactElement, width = 515.28) {
  const frame = buildPageFrame(PAGE_SIZES.A4, { top: 40, right: 40, bottom: 24, left: 40 });
  return {
    frame,
    element: (
      <Document>
        <Page size={[595.28, 841.89]} style={{ paddingTop: 40, paddingLeft: 40, paddingRight: 40, paddingBottom: 48 }}>
          <AvailableWidthProvider width={width}>{children}</AvailableWidthProvider>
        </Page>
      </Document>
    ),
  };
}

describe('layout kit in the renderer', () => {
  it('repeats the table header on every page, never splits a row, and lays rows out at their planned heights', async () => {
    const rows = Array.from({ length: 40 }, (_, i) => [String(i + 1), i % 7 === 0 ? ['Line one of a row', 'Line two of the same row'] : `Row ${i + 1} description`, '₹1,000.00']);
    const input: TablePlanInput = {
      columns: [{ fixed: 30 }, { fill: true }, { fixed: 80 }], gap: 4, width: 515.28, header: ['No', 'Description', 'Amount'], rows,
      roles: { head: 'tableHead', body: 'tableBody' }, padY: 6, border: 0.6,
    };
    const plan = planItemsTable(input);
    const { frame, element } = doc(
      <ItemsTable {...input} align={['left', 'left', 'right']} grid={{ width: 0.5, color: '#999999' }} />,
    );
    const out = await renderCore(element, { frame });
    expect(out.pages).toBeGreaterThan(1);
    expect(out.issues.filter((i) => i.severity === 'error' && i.code !== 'closing-not-at-bottom')).toEqual([]);
    const seen = new Set<string>();
    for (const page of out.layout) {
      expect(find(page.nodes, (n) => n.id === 'tbl-head')).toHaveLength(1);
      for (const row of find(page.nodes, (n) => n.id?.startsWith('tbl-row-') ?? false)) {
        expect(seen.has(row.id!)).toBe(false);
        seen.add(row.id!);
        expect(row.box.h).toBeCloseTo(plan.rowHeights[Number(row.id!.slice(8))], 1);
      }
    }
    expect(seen.size).toBe(40);
  });

  // The renderer's own cut: the "…" after a word of a script of India (the space after it set in
  // the Latin face) is that word's font's own glyph, so the page shows what the text layer says.
  it.each([
    ...SCRIPT_SAMPLES.map((s) => [s.script, Array(5).fill(s.text).join(' ')]),
    ['Latin with Tamil', 'Plot 12/A ஸ்ரீ லக்ஷ்மி ஸ்டோர்ஸ் Main Road மணிக்கூண்டு துவரம் Trichy 620008 ஸ்ரீ லக்ஷ்மி'],
  ])('a text cut after its lines ends in the ellipsis of the font that draws its last word: %s', async (_script, text) => {
    let tree: any; // eslint-disable-line @typescript-eslint/no-explicit-any
    const out = await renderCore(
      <Document onRender={((p: { _INTERNAL__LAYOUT__DATA_?: unknown }) => { tree = p._INTERNAL__LAYOUT__DATA_; }) as never}>
        <Page size={[300, 200]} style={{ padding: 20 }}>
          <Txt role="body" id="cut" width={110} maxLines={2} plannedCut>{text}</Txt>
        </Page>
      </Document>,
    );
    const node = tree.children[0].children.find((n: { props?: { bid?: string } }) => n.props?.bid === 'cut');
    expect(node.lines).toHaveLength(2);
    const run = node.lines[1].runs.filter((r: { glyphs?: unknown[] }) => r.glyphs?.length).at(-1);
    const font = run.attributes.font[0];
    const mark = run.glyphs.at(-1);
    expect(mark.codePoints).toEqual([0x2026]);
    expect([mark._font === font, mark.id]).toEqual([true, font.glyphForCodePoint(0x2026).id]);
    const lines = find(out.layout[0].nodes, (n) => n.id === 'cut')[0].lines!;
    expect(lines[1].text.endsWith('…')).toBe(true);
    expect(pdfDrawnText(out.bytes).trimEnd().endsWith('…')).toBe(true);
  });

  it('stacks a row whose columns cannot get their minimum widths', async () => {
    const { element } = doc(
      <View>
        <Row id="narrow" cols={[{ fill: true, min: 160 }, { fixed: 40 }]} gap={4} width={150}>
          <Txt id="a" role="body">left</Txt>
          <Txt id="b" role="body">right</Txt>
        </Row>
        <Row id="wide" cols={[{ fill: true, min: 160 }, { fixed: 40 }]} gap={4} width={300}>
          <Txt id="c" role="body">left</Txt>
          <Txt id="d" role="body">right</Txt>
        </Row>
      </View>,
    );
    const out = await renderCore(element);
    const nodes = out.layout[0].nodes;
    const [a, b, c, d] = ['a', 'b', 'c', 'd'].map((id) => find(nodes, (n) => n.id === id)[0]);
    expect(b.box.y).toBeGreaterThan(a.box.y);
    expect(b.box.w).toBeCloseTo(150, 3);
    expect(d.box.y).toBeCloseTo(c.box.y, 3);
    expect(d.box.x - c.box.x).toBeCloseTo(256 + 4, 3);
  });

  // Each chunk fills its line exactly (the width is that of the chunk): the line feed after it
  // takes no room, so the renderer breaks the text only there.
  const EMAIL = 'accounts.receivable@kaveri-industrial-solutions.co.in';
  it.each(['accounts.receivable@kaveri-', 'accounts.receivable@kaveri-industrial-', 'accounts.receivable@'])(
    'draws an e-mail address in the chunks planned for a line as wide as "%s"',
    async (first) => {
      const width = measureRole('body', first, { size: roleMinSize('body') });
      const plan = chunkedFit(EMAIL, 'body', width, undefined, {}, Infinity);
      expect(plan.chunks[0]).toBe(first);
      const { element } = doc(<ChunkedText id="email" role="body" width={width} maxLines={Infinity} text={EMAIL} />);
      const out = await renderCore(element);
      const node = find(out.layout[0].nodes, (n) => n.id === 'email')[0];
      expect(node.lines?.map((l) => l.text)).toEqual(plan.chunks);
    },
  );
});
