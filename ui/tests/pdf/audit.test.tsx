import type { ReactNode } from 'react';
import { beforeAll, describe, expect, it } from 'vitest';
import { Document, Page, View } from '@react-pdf/renderer';
import { layoutAudit } from '../../src/pdf/audit/audit';
import { renderCore } from '../../src/pdf/audit/renderCore';
import { Txt } from '../../src/pdf/kit/components';
import { inkBelowLine } from '../../src/pdf/kit/measure';
import type { Role } from '../../src/pdf/model/typography';
import { fonts } from './setup';
import { fingerprintText, layoutFingerprint, tenth } from '../../src/pdf/audit/fingerprint';
import { normalizeLayout, type NNode, type NPage } from '../../src/pdf/audit/normalize';
import { buildPageFrame, PAGE_SIZES } from '../../src/pdf/kit/frame';

const frame = buildPageFrame(PAGE_SIZES.A4, { top: 40, right: 40, bottom: 24, left: 40 }, 24);
const W = PAGE_SIZES.A4.width;
const H = PAGE_SIZES.A4.height;

const text = (x: number, y: number, w: number, t: string, extra: Partial<NNode> = {}): NNode => ({
  type: 'text', box: { x, y, w, h: 12 }, fixed: false, noWrap: false, decor: false, abs: false, children: [],
  lines: [{ x, y, w, h: 12, text: t }], text: t, ...extra,
});
const view = (x: number, y: number, w: number, h: number, children: NNode[] = [], extra: Partial<NNode> = {}): NNode => ({
  type: 'view', box: { x, y, w, h }, fixed: false, noWrap: false, decor: false, abs: false, children, ...extra,
});
const page = (...nodes: NNode[]): NPage => ({ width: W, height: H, nodes });
const closing = () => view(40, H - 48 - 50, 515, 50, [], { id: 'closing', noWrap: true });
const codes = (pages: NPage[]) => layoutAudit(pages, frame, { closingId: 'closing' }).map((f) => `${f.page}:${f.code}:${f.severity}`);

describe('layout audit', () => {
  it('counts overlaps only beyond half a point', () => {
    expect(codes([page(text(100, 100, 50, 'a'), text(149.5, 100, 50, 'b'), closing())])).toEqual([]);
    expect(codes([page(text(100, 100, 50, 'a'), text(149.4, 100, 50, 'b'), closing())])).toEqual(['1:overlap:error']);
  });

  it('compares the ink of lines, not their line boxes', () => {
    // Line boxes 12 high at y 100 and 112; the first line inks 4 pt below its box (a leading under its size).
    const inked = (y: number, top: number, bottom: number, t: string) => text(100, y, 50, t, { lines: [{ x: 100, y, w: 50, h: 12, text: t, ink: { top, bottom } }] });
    const cases: Array<[string, NNode, NNode, string[]]> = [
      ['ink below the line box, over the next line', inked(100, 3, 16, 'Invoice'), inked(112, 3, 12, 'DUE'), ['1:overlap:error']],
      ['ink below the line box by half a point into the next ink', inked(100, 3, 15.5, 'Invoice'), inked(112, 3, 12, 'DUE'), []],
      ['by 0.6 pt', inked(100, 3, 15.6, 'Invoice'), inked(112, 3, 12, 'DUE'), ['1:overlap:error']],
      ['line boxes overlapping, their ink apart', inked(100, 3, 9, 'a'), inked(105, 4, 12, 'b'), []],
    ];
    for (const [name, a, b, want] of cases) expect(codes([page(a, b, closing())]), name).toEqual(want);
  });

  it('finds truncation, overflow and empty render text', () => {
    const cut = text(100, 100, 50, 'Hello…', { text: 'Hello world' });
    const capped = text(100, 200, 50, 'Hello…', { text: 'Hello world', maxLines: 1 });
    const soft = text(100, 300, 50, 'hy-', { text: 'hy\u00adphen', lines: [{ x: 100, y: 300, w: 20, h: 12, text: 'hy-' }, { x: 100, y: 312, w: 30, h: 12, text: 'phen' }] });
    const wide = view(100, 400, 40, 12, [text(100, 400, 80, 'wide')]);
    const empty = text(100, 500, 50, '', { render: true, lines: [], text: '' });
    const f = layoutAudit([page(cut, capped, soft, wide, empty, closing())], frame, { closingId: 'closing' });
    expect(f.map((x) => `${x.code}:${x.severity}`)).toEqual(['text-truncated:error', 'text-truncated:warn', 'overflow-x:error', 'render-text-empty:error']);
    expect(f[0].message).toBe('text "Hello world" drew "Hello…" (unexpected ellipsis)');
    expect(f[2].message).toMatch(/^"wide" ink \[x 100\.0\.\.180\.0, y 400\.0\.\.412\.0\] runs outside its container \[x 100\.0\.\.140\.0/);
  });

  it('reports an amount drawn cut as an error, whether the renderer or the kit cut it', () => {
    const capped = text(100, 100, 50, '₹99,99,9…', { text: '₹99,99,99,99,999.99', maxLines: 1 });
    const kitCut = text(100, 200, 50, '₹99,99,999.…', { maxLines: 1, cutFrom: '₹99,99,999.99/hr' });
    const kitCutName = text(100, 300, 50, 'Acme Lear…', { maxLines: 1, cutFrom: 'Acme Learning Pvt Ltd' });
    const f = layoutAudit([page(capped, kitCut, kitCutName, closing())], frame, { closingId: 'closing' });
    expect(f.map((x) => `${x.code}:${x.severity}`)).toEqual(['text-truncated:error', 'text-truncated:error', 'text-truncated:warn']);
    expect(f[1].message).toContain('(unexpected ellipsis)');
  });

  it('reports a decoration\'s text drawn cut, unless cut to the lines its template plans, and nothing else of it', () => {
    const strip = (t: NNode) => view(40, 700, 515, 30, [t], { decor: true });
    const address = 'Shop No. 4 and 5, Ground Floor, Sri Lakshmi Complex, Mysuru 570001';
    const drawn = (...lines: string[]) => lines.map((t, i) => ({ x: 60, y: 700 + 12 * i, w: 80, h: 12, text: t }));
    const cases: Array<[string, NNode, string[]]> = [
      ['an address cut to its two planned lines', text(60, 700, 80, '', { decor: true, maxLines: 2, plannedCut: true, text: address, lines: drawn('Shop No. 4 and 5, Ground', 'Floor, Sri Lakshmi…') }), []],
      ['an address cut in one of its two lines', text(60, 700, 80, '', { decor: true, maxLines: 2, plannedCut: true, text: address, lines: drawn('Shop No. 4 and 5, Ground…') }), ['text-truncated:warn']],
      ['the same cut outside a decoration', text(60, 700, 80, '', { maxLines: 2, plannedCut: true, text: address, lines: drawn('Shop No. 4 and 5, Ground', 'Floor, Sri Lakshmi…') }), ['text-truncated:warn']],
      ['a phone cut', text(60, 700, 80, '(044) 2345 6789…', { decor: true, maxLines: 1, cutFrom: '(044) 2345 6789, (0424) 221 2345' }), ['text-truncated:warn']],
      ['a phone wider than the page, drawn whole', text(10, 700, 600, '(044) 2345 6789, (0424) 221 2345', { decor: true }), []],
    ];
    for (const [name, t, want] of cases) {
      const f = layoutAudit([page(t.decor ? strip(t) : t, closing())], frame, { closingId: 'closing' });
      expect(f.map((x) => `${x.code}:${x.severity}`), name).toEqual(want);
    }
    const [cut] = layoutAudit([page(strip(cases[3][1]), closing())], frame, { closingId: 'closing' });
    expect(cut.message).toMatch(/^text "\(044\) 2345 6789…" drew "\(044\) 2345 6789…"/);
  });

  it('lets the continuation band be empty on page 1 only', () => {
    const band = () => text(40, 22, 100, '', { render: true, lines: [], text: '', id: 'chrome-band', fixed: true });
    expect(codes([page(band()), page(band(), closing())])).toEqual(['2:render-text-empty:error']);
  });

  it('checks the safe zone, keep-outs and the wrap area', () => {
    const outside = text(10, 100, 20, 'x');
    const fixedOutside = text(10, 5, 20, 'y', { fixed: true });
    const low = view(40, H - 48 - 10, 100, 30, [], { id: 'low' });
    const f = layoutAudit([page(outside, fixedOutside, low, closing())], frame, { closingId: 'closing', keepOuts: [{ x: 0, y: 0, w: 35, h: 200 }] });
    expect(f.map((x) => x.code)).toEqual(['overflow-x', 'outside-safe-zone', 'keepout', 'overflow-x', 'keepout', 'below-wrap-area']);
  });

  it('reports header-only pages, split blocks and a closing block off the bottom', () => {
    const head = () => view(40, 40, 515, 20, [], { id: 'tbl-head', fixed: true });
    const row = (y: number) => view(40, y, 515, 20, [], { id: 'tbl-row-0', noWrap: true });
    const f = layoutAudit([page(head(), row(700)), page(head(), row(60)), page(head())], frame, { closingId: 'closing' });
    expect(f.map((x) => `${x.page}:${x.code}`)).toEqual(['3:header-only-page', '1:split-block', '3:closing-not-at-bottom']);
    expect(f[1].message).toBe('wrap={false} block #tbl-row-0 appears on pages 1 and 2');
    expect(f[2].message).toBe('closing block #closing is not on the last page');
    const high = view(40, 700, 515, 50, [], { id: 'closing', noWrap: true });
    expect(layoutAudit([page(high)], frame, { closingId: 'closing' })[0].message).toBe('closing block #closing ends at y 750.0, the wrap area ends at 793.9');
  });
});

describe('layout audit over rendered text', () => {
  beforeAll(fonts);
  // A wordmark set as the purple-pop dense form sets it: 62 pt on a leading of 55, its ink below its line box.
  const wordmark: Role = { face: 'Poppins', weight: 800, size: 62, leading: 55 };
  const label: Role = { face: 'Montserrat', weight: 700, size: 11.52, leading: 16, caps: true };
  const body: Role = { face: 'IBM Plex Sans', weight: 400, size: 12, leading: 14 };
  const laid = async (children: ReactNode) => {
    const out = await renderCore(
      <Document>
        <Page size={[W, H]} style={{ paddingTop: 40, paddingLeft: 40, paddingRight: 40, paddingBottom: 48 }}>
          <View style={{ width: 300 }}>{children}</View>
        </Page>
      </Document>,
      { frame },
    );
    return out.issues.filter((i) => i.code === 'overlap').map((i) => i.message.replace(/ \[[^\]]*\]/g, ''));
  };
  it('sees a wordmark whose leading is under its size run into the label under it, and nothing where the ink stands apart', async () => {
    const drop = inkBelowLine('Invoice', wordmark);
    expect(drop).toBeGreaterThan(6);
    const cases: Array<[string, ReactNode, string[]]> = [
      ['the label 6 pt under the line box', <><Txt role={wordmark} align="right">Invoice</Txt><Txt role={label} align="right" style={{ marginTop: 6 }}>Amount due:</Txt></>,
        ['"Invoice" overlaps "AMOUNT DUE:"']],
      ['the wordmark raised by its ink\'s depth', <><Txt role={wordmark} align="right" style={{ marginTop: -drop, marginBottom: drop }}>Invoice</Txt><Txt role={label} align="right" style={{ marginTop: 6 }}>Amount due:</Txt></>, []],
      ['lines of texts one under the other at their leading, descenders over capitals', <><Txt role={body}>Typing giggly quips</Txt><Txt role={body}>ÂÉÎ TOTAL Ŵ</Txt><Txt role={label}>Payment method</Txt><Txt role={body}>gjpqy</Txt></>, []],
    ];
    for (const [name, content, want] of cases) expect(await laid(content), name).toEqual(want);
  });
});

describe('layout fingerprint', () => {
  it('writes the documented form', async () => {
    const p: NPage = { width: W, height: H, nodes: [text(40, 100, 50, 'Total', { box: { x: 40, y: 100, w: 50, h: 12.3 } })] };
    expect(fingerprintText([p])).toBe('[[595.3,841.9,[["t",40,100,50,12.3,["Total"]]]]]');
    expect(await layoutFingerprint([p])).toMatch(/^[0-9a-f]{64}$/);
    expect([tenth(12.25), tenth(-0.04), tenth(12.3)]).toEqual([12.3, 0, 12.3]);
  });

  it('changes with any drawn character or a moved box, not with colour', async () => {
    const base = await layoutFingerprint([page(text(40, 100, 50, 'Total'))]);
    expect(await layoutFingerprint([page(text(40, 100, 50, 'Tota1'))])).not.toBe(base);
    expect(await layoutFingerprint([page(text(40, 100.1, 50, 'Total'))])).not.toBe(base);
    expect(await layoutFingerprint([page(text(40, 100.04, 50, 'Total'))])).toBe(base);
    expect(fingerprintText([page(text(1, 1, 1, 'say "\\hi"\n'))])).toContain('["say \\"\\\\hi\\"\\n"]');
  });
});

describe('normalizeLayout', () => {
  it('refuses values that are not a laid-out tree', () => {
    expect(() => normalizeLayout(null)).toThrow(/^normalizeLayout: not a /);
    expect(() => normalizeLayout({ children: 3 })).toThrow(/^normalizeLayout: not a /);
  });

  // A line reads as its glyphs draw it: a glyph number of another face shows no letter of its
  // own, so a cut whose mark is such a glyph is no planned cut.
  it('reads a glyph of another face as no letter', () => {
    const tamil = { name: 'tamil' };
    const latin = { name: 'latin' };
    const glyph = (font: object, id: number, cp: number) => ({ _font: font, id, codePoints: [cp] });
    const tree = (glyphs: object[], string: string) => ({
      children: [{
        type: 'PAGE', box: { width: W, height: H },
        children: [{ type: 'VIEW', props: { bid: 'decor' }, box: { left: 40, top: 700, width: 515, height: 30 }, style: {}, children: [{
          type: 'TEXT', props: { plannedCut: true }, style: { maxLines: 2 }, box: { left: 20, top: 0, width: 80, height: 24 },
          children: [{ type: 'TEXT_INSTANCE', value: 'ஸ்ரீ லக்ஷ்மி ஸ\u200dடோர்ஸ் மணிக்கூண்டு' }],
          lines: [
            { box: { x: 0, y: 0, height: 12 }, xAdvance: 70, string: 'ஸ்ரீ லக்ஷ்மி', runs: [] },
            { box: { x: 0, y: 12, height: 12 }, xAdvance: 70, string, runs: [{ start: 0, end: string.length, attributes: { font: [tamil] }, glyphs, stringIndices: glyphs.map((_, i) => i) }] },
          ],
        }] }],
      }],
    });
    const cases: Array<[string, object[], string, string, string[]]> = [
      ['the face\'s own ellipsis', [glyph(tamil, 40, 0xbb8), glyph(tamil, 216, 0x2026)], 'ஸ…', 'ஸ…', []],
      ['the Latin face\'s ellipsis in the Tamil run', [glyph(tamil, 40, 0xbb8), glyph(latin, 454, 0x2026)], 'ஸ…', 'ஸ\ufffd', ['text-truncated:warn']],
      ['the ellipsis of another face after a joiner', [glyph(tamil, 40, 0xbb8), glyph(tamil, 3, 0x200d), glyph(latin, 454, 0x2026)], 'ஸ\u200d…', 'ஸ\u200d\ufffd', ['text-truncated:warn']],
    ];
    for (const [name, glyphs, string, read, want] of cases) {
      const pages = normalizeLayout(tree(glyphs, string));
      const node = pages[0].nodes[0].children[0];
      expect(node.lines?.[1].text, name).toBe(read);
      expect(layoutAudit([{ ...pages[0], nodes: [...pages[0].nodes, closing()] }], frame, { closingId: 'closing' }).map((x) => `${x.code}:${x.severity}`), name).toEqual(want);
    }
  });
});
