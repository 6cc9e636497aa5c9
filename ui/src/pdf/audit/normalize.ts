// The renderer's laid-out tree, normalised to page coordinates.

export interface NBox {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface NLine extends NBox {
  text: string;
  /**
   * How far the glyphs' outlines reach from the line's top: `top` down to
   * `bottom` (a wordmark set with a leading under its size inks below its line
   * box). Absent when the glyphs tell nothing; the line box stands for the ink then.
   */
  ink?: { top: number; bottom: number };
}

export type NodeType = 'view' | 'text' | 'image' | 'svg' | 'link' | 'other';

export interface NNode {
  type: NodeType;
  id?: string;
  box: NBox;
  fixed: boolean;
  noWrap: boolean;
  decor: boolean;
  abs: boolean;
  letterSpacing?: number;
  /** The largest font size its lines are drawn at. */
  size?: number;
  maxLines?: number;
  render?: boolean;
  lines?: NLine[];
  text?: string;
  /** The whole text of a text that the kit cut with "…" before drawing it. */
  cutFrom?: string;
  /** Its template plans to cut it with "…" after its `maxLines` lines. */
  plannedCut?: boolean;
  children: NNode[];
}

export interface NPage {
  width: number;
  height: number;
  nodes: NNode[];
}

/* eslint-disable @typescript-eslint/no-explicit-any */
const num = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0);

const TYPES: Record<string, NodeType> = {
  VIEW: 'view', TEXT: 'text', TEXT_INSTANCE: 'text', IMAGE: 'image', SVG: 'svg', LINK: 'link',
};

function textContent(node: any): string {
  if (node.type === 'TEXT_INSTANCE') return String(node.value ?? '');
  return (node.children ?? []).map(textContent).join('');
}

/** A font's glyph outlines' vertical extents (font units: lowest, highest), by glyph id. */
const glyphExtents = new WeakMap<object, Map<number, readonly [number, number]>>();

function glyphExtent(font: any, glyph: any): readonly [number, number] | null {
  const id = glyph?.id;
  if (typeof id !== 'number') return null;
  let byId = glyphExtents.get(font);
  if (!byId) glyphExtents.set(font, (byId = new Map()));
  let e = byId.get(id);
  if (!e) {
    const box = glyph.cbox;
    e = box && Number.isFinite(box.minY) && Number.isFinite(box.maxY) ? [box.minY, box.maxY] : [0, 0];
    byId.set(id, e);
  }
  return e;
}

/**
 * The ink of a laid-out line, measured down from its top: the renderer puts
 * the baseline at the line's ascent, and each glyph's outline reaches from
 * there by its extents at the run's scale, shifted by its vertical offset.
 */
function lineInk(l: any): { top: number; bottom: number } | undefined {
  const baseline = num(l.ascent);
  let top = Infinity;
  let bottom = -Infinity;
  for (const run of l.runs ?? []) {
    const font = run.attributes?.font?.[0];
    const glyphs = run.glyphs;
    if (!font || typeof font !== 'object' || !font.unitsPerEm || !Array.isArray(glyphs)) continue;
    const scale = num(run.attributes?.scale) || num(run.attributes?.fontSize) / font.unitsPerEm;
    for (let i = 0; i < glyphs.length; i += 1) {
      const e = glyphExtent(font, glyphs[i]);
      if (!e || e[0] === e[1]) continue;
      const rise = num(run.positions?.[i]?.yOffset);
      top = Math.min(top, baseline - e[1] * scale - rise);
      bottom = Math.max(bottom, baseline - e[0] * scale - rise);
    }
  }
  return top < bottom ? { top, bottom } : undefined;
}

/**
 * A laid-out line's text as its glyphs draw it: where a glyph is not its run font's own (a glyph
 * number taken from another face names another letter, or none, in the face that draws it), its
 * characters read U+FFFD, so that no check sees a letter the page does not show. (A character no
 * face has, drawn as the missing-glyph box, has a finding of its own.)
 */
function drawnLineText(l: any): string {
  const text = String(l.string ?? '');
  let units: string[] | null = null;
  for (const run of l.runs ?? []) {
    const font = run.attributes?.font?.[0];
    const glyphs = run.glyphs;
    if (!font || typeof font !== 'object' || !Array.isArray(glyphs)) continue;
    for (let i = 0; i < glyphs.length; i += 1) {
      const g = glyphs[i];
      if (!g || g._font === undefined || g._font === font) continue;
      units ??= text.split('');
      const start = num(run.start);
      const indices: unknown[] = Array.isArray(run.stringIndices) ? run.stringIndices : [];
      let marked = false;
      for (let k = 0; k < indices.length && start + k < units.length; k += 1) {
        if (indices[k] !== i) continue;
        units[start + k] = marked ? '' : '\ufffd';
        marked = true;
      }
      // A glyph whose characters the run does not map (one appended after them) stands for the run's last.
      if (!marked && num(run.end) > start) units[num(run.end) - 1] = '\ufffd';
    }
  }
  return units ? units.join('') : text;
}

function normalizeNode(raw: any, px: number, py: number, inherited: { fixed: boolean; decor: boolean }, parentHasLines: boolean): NNode | null {
  const type = TYPES[raw.type] ?? 'other';
  const b = raw.box ?? {};
  const x = px + num(b.left);
  const y = py + num(b.top);
  const id: string | undefined = raw.props?.bid;
  const style = raw.style ?? {};
  const node: NNode = {
    type,
    box: { x, y, w: num(b.width), h: num(b.height) },
    fixed: inherited.fixed || Boolean(raw.props?.fixed),
    noWrap: raw.props?.wrap === false,
    decor: inherited.decor || id === 'decor',
    abs: style.position === 'absolute',
    children: [],
  };
  if (id) node.id = id;
  if (type === 'text') {
    const ls = num(style.letterSpacing);
    if (ls) node.letterSpacing = ls;
    const ml = num(style.maxLines);
    if (ml) node.maxLines = ml;
    const isRender = typeof raw.props?.render === 'function';
    if (isRender) node.render = true;
    if (typeof raw.props?.cutFrom === 'string') node.cutFrom = raw.props.cutFrom;
    if (raw.props?.plannedCut === true) node.plannedCut = true;
    // The renderer shifts text measured in a variable-width container back by its alignment offset.
    const ox = x + num(b.paddingLeft) + num(b.borderLeftWidth) - num(raw.alignOffset);
    const oy = y + num(b.paddingTop) + num(b.borderTopWidth);
    node.lines = (raw.lines ?? []).map((l: any) => {
      const line: NLine = {
        x: ox + num(l.box?.x) + num(l.overflowLeft),
        y: oy + num(l.box?.y),
        w: Math.max(0, num(l.xAdvance) - num(l.overflowLeft) - num(l.overflowRight)),
        h: num(l.box?.height) || num(l.height),
        text: drawnLineText(l),
      };
      const ink = lineInk(l);
      if (ink) line.ink = ink;
      return line;
    });
    const size = Math.max(0, ...(raw.lines ?? []).flatMap((l: any) => (l.runs ?? []).map((r: any) => num(r.attributes?.fontSize))));
    if (size) node.size = size;
    if (isRender) node.text = (node.lines ?? []).map((l) => l.text).join(' ');
    else {
      const t = textContent(raw);
      node.text = style.textTransform === 'uppercase' ? t.toUpperCase() : t;
    }
  }
  if (type !== 'svg') {
    const hasLines = type === 'text' && (raw.lines?.length ?? 0) > 0;
    for (const child of raw.children ?? []) {
      if (child.type === 'TEXT_INSTANCE') continue;
      if (type === 'text' && child.type === 'TEXT' && !(child.lines?.length > 0)) continue;
      const n = normalizeNode(child, x, y, { fixed: node.fixed, decor: node.decor }, hasLines || parentHasLines);
      if (n) node.children.push(n);
    }
  }
  return node;
}

export function normalizeLayout(tree: any): NPage[] {
  if (!tree || typeof tree !== 'object' || !Array.isArray(tree.children)) {
    throw new Error(`normalizeLayout: not a laid-out document tree (${tree === null ? 'null' : typeof tree})`);
  }
  return tree.children.map((page: any) => {
    const b = page.box ?? {};
    const nodes: NNode[] = [];
    for (const child of page.children ?? []) {
      const n = normalizeNode(child, 0, 0, { fixed: false, decor: false }, false);
      if (n) nodes.push(n);
    }
    return { width: num(b.width), height: num(b.height), nodes };
  });
}
