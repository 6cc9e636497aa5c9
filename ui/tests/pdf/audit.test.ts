import { describe, expect, it } from 'vitest';
import { layoutAudit } from '../../src/pdf/audit/audit';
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
});
