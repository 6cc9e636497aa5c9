// Layout findings: overlap, overflow, truncation, vanished text, safe zone,
// keep-outs, content below the wrap area, header-only pages, split blocks and
// a closing block that does not end at the bottom of the last page.

import type { PageFrame } from '../kit/frame';
import type { NBox, NLine, NNode, NPage } from './normalize';
import { isMoneyText } from '../model/format';

export interface Finding {
  code: string;
  severity: 'error' | 'warn';
  page: number;
  message: string;
  box?: NBox;
}

export interface AuditSettings {
  keepOuts?: Array<NBox & { page?: number }>;
  closingId?: string;
  firstPageIds?: string[];
  headerId?: string;
  rowPrefix?: string;
}

const TOL = 0.5;
const f1 = (n: number): string => n.toFixed(1);
export const boxText = (b: NBox): string => `[x ${f1(b.x)}..${f1(b.x + b.w)}, y ${f1(b.y)}..${f1(b.y + b.h)}]`;

export function describeNode(n: NNode): string {
  const id = n.id ? `#${n.id} ` : '';
  const text = n.text ? ` "${Array.from(n.text).slice(0, 40).join('')}"` : '';
  return `${id}${n.type}${text}`;
}

/**
 * A line's ink: across, its advance less the letter spacing after its last
 * glyph; down, its glyphs' outlines where they are known, else its line box.
 */
const inkBox = (line: NLine, n: NNode): NBox => ({
  x: line.x, y: line.ink ? line.y + line.ink.top : line.y, w: Math.max(0, line.w - (n.letterSpacing ?? 0)), h: line.ink ? line.ink.bottom - line.ink.top : line.h,
});

function intersect(a: NBox, b: NBox): { w: number; h: number } {
  return {
    w: Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x),
    h: Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y),
  };
}

const within = (inner: NBox, outer: NBox): boolean =>
  inner.x >= outer.x - TOL && inner.x + inner.w <= outer.x + outer.w + TOL && inner.y >= outer.y - TOL && inner.y + inner.h <= outer.y + outer.h + TOL;

const horizontallyWithin = (inner: NBox, outer: NBox): boolean => inner.x >= outer.x - TOL && inner.x + inner.w <= outer.x + outer.w + TOL;

function union(boxes: NBox[]): NBox | null {
  if (boxes.length === 0) return null;
  const x0 = Math.min(...boxes.map((b) => b.x));
  const y0 = Math.min(...boxes.map((b) => b.y));
  const x1 = Math.max(...boxes.map((b) => b.x + b.w));
  const y1 = Math.max(...boxes.map((b) => b.y + b.h));
  return { x: x0, y: y0, w: x1 - x0, h: y1 - y0 };
}

interface Walked {
  node: NNode;
  parent: NNode | null;
}

function walk(nodes: NNode[], parent: NNode | null, out: Walked[]): Walked[] {
  for (const n of nodes) {
    out.push({ node: n, parent });
    walk(n.children, n, out);
  }
  return out;
}

/**
 * The text as compared: canonically decomposed (the renderer gives back
 * Indian-script vowel signs and nukta letters decomposed), without white space
 * and invisible break characters.
 */
const stripInvisible = (s: string): string => s.normalize('NFD').replace(/[\s\u00ad\u2028\u2029\u2060]/g, '');

/** Whether the drawn lines show the text, allowing hyphens drawn at soft-hyphen breaks. */
function drawsText(text: string, lines: string[]): boolean {
  const want = stripInvisible(text);
  const got = stripInvisible(lines.join(' '));
  if (want === got) return true;
  if (!text.includes('\u00ad')) return false;
  const perLine = lines.map((l) => stripInvisible(l));
  let i = 0;
  for (let k = 0; k < perLine.length; k += 1) {
    let line = perLine[k];
    if (k < perLine.length - 1 && line.endsWith('-') && want.slice(i, i + line.length) !== line) line = line.slice(0, -1);
    if (want.slice(i, i + line.length) !== line) return false;
    i += line.length;
  }
  return i === want.length;
}

/**
 * Whether the lines show a text cut as its template plans: in the `maxLines` lines it is given,
 * the text's beginning and then "…".
 */
function cutAsPlanned(node: NNode, text: string, lines: string[]): boolean {
  const last = (lines[lines.length - 1] ?? '').trimEnd();
  if (lines.length !== node.maxLines || !last.endsWith('…') || text.includes('…')) return false;
  return stripInvisible(text).startsWith(stripInvisible([...lines.slice(0, -1), last.slice(0, -1)].join(' ')));
}

export function layoutAudit(pages: NPage[], frame: PageFrame, settings: AuditSettings = {}): Finding[] {
  const findings: Finding[] = [];
  const truncation = (node: NNode, pageNo: number) => {
    const lines = (node.lines ?? []).map((l) => l.text);
    const drawn = lines.join(' ');
    // A text the kit cut before drawing is compared with its whole text.
    const meant = node.cutFrom ?? node.text ?? '';
    if (drawsText(meant, lines)) return;
    // A strip's or band's text cut to the lines its template gives it is drawn as planned.
    if (node.decor && node.plannedCut && cutAsPlanned(node, meant, lines)) return;
    const ellipsis = drawn.includes('…') && !meant.includes('…');
    // A cut amount is a wrong document, whatever cut it.
    const cutOnPurpose = Boolean(node.maxLines) && !isMoneyText(meant);
    findings.push({
      code: 'text-truncated', severity: cutOnPurpose ? 'warn' : 'error', page: pageNo, box: node.box,
      message: `${describeNode(node)} drew "${drawn}"${ellipsis ? ' (unexpected ellipsis)' : ''}`,
    });
  };
  const firstPageIds = settings.firstPageIds ?? ['chrome-band'];
  const headerId = settings.headerId ?? 'tbl-head';
  const rowPrefix = settings.rowPrefix ?? 'tbl-row-';
  const splitSeen = new Map<string, { pages: number[]; box: NBox }>();

  pages.forEach((page, index) => {
    const pageNo = index + 1;
    const pad = frame.pad;
    const marginBox: NBox = {
      x: pad.left, y: pad.top, w: page.width - pad.left - pad.right,
      h: page.height - pad.top - (pad.bottom - frame.footerReserve),
    };
    const pageBox: NBox = { x: 0, y: 0, w: page.width, h: page.height };
    const contentBottom = page.height - pad.bottom;
    const all = walk(page.nodes, null, []);
    const live = all.filter((w) => !w.node.decor);

    // 1. overlapping text
    const textLines: Array<{ node: NNode; line: NLine; ink: NBox }> = [];
    for (const { node } of live) {
      if (node.type !== 'text') continue;
      for (const line of node.lines ?? []) if (line.text.trim() !== '') textLines.push({ node, line, ink: inkBox(line, node) });
    }
    for (let i = 0; i < textLines.length; i += 1) {
      for (let j = i + 1; j < textLines.length; j += 1) {
        const a = textLines[i];
        const b = textLines[j];
        if (a.node === b.node) continue;
        const o = intersect(a.ink, b.ink);
        if (o.w > TOL && o.h > TOL) {
          findings.push({
            code: 'overlap', severity: 'error', page: pageNo, box: a.ink,
            message: `"${a.line.text}" ${boxText(a.ink)} overlaps "${b.line.text}" ${boxText(b.ink)}`,
          });
        }
      }
    }

    // 2. per node; of a decoration's texts (a contact strip's phone) only whether they are drawn whole, or cut as planned
    for (const { node, parent } of all) {
      if (node.decor) {
        if (node.type === 'text' && !node.render) truncation(node, pageNo);
        continue;
      }
      if (node.type === 'text') {
        for (const line of node.lines ?? []) {
          const ink = inkBox(line, node);
          if (ink.w <= 0) continue;
          let message: string | null = null;
          if (!horizontallyWithin(ink, node.box)) message = ` runs outside its own box ${boxText(node.box)} (stale line breaks?)`;
          else if (parent && parent.type === 'view') {
            if (!horizontallyWithin(ink, parent.box)) message = ` runs outside its container ${boxText(parent.box)}`;
          } else if (!horizontallyWithin(ink, marginBox)) message = ` runs outside the margin box ${boxText(marginBox)}`;
          if (message) {
            findings.push({ code: 'overflow-x', severity: 'error', page: pageNo, box: ink, message: `"${line.text}" ink ${boxText(ink)}${message}` });
            break;
          }
        }
        if (!node.render) truncation(node, pageNo);
        else {
          const inked = (node.lines ?? []).some((l) => l.w > 0 && l.text.trim() !== '');
          if (!inked && !(pageNo === 1 && node.id && firstPageIds.includes(node.id))) {
            findings.push({
              code: 'render-text-empty', severity: 'error', page: pageNo, box: node.box,
              message: `render-prop text ${describeNode(node)} drew 0 lines (a pinned height, or a lineHeight on an ancestor?)`,
            });
          }
        }
      }
      let extent: NBox | null;
      if (node.type === 'text') extent = union((node.lines ?? []).filter((l) => l.w > 0).map((l) => inkBox(l, node)));
      else extent = node.box;
      if (extent) {
        const zone = node.fixed ? pageBox : marginBox;
        if (!within(extent, zone)) {
          findings.push({
            code: 'outside-safe-zone', severity: 'error', page: pageNo, box: extent,
            message: `${describeNode(node)} ${boxText(extent)} is outside ${node.fixed ? 'the page' : 'the margin box'} ${boxText(zone)}`,
          });
        }
      }
      for (const zone of settings.keepOuts ?? []) {
        if (zone.page !== undefined && zone.page !== pageNo) continue;
        const boxes = node.type === 'text' ? (node.lines ?? []).map((l) => inkBox(l, node)) : node.type === 'image' || node.type === 'svg' ? [node.box] : [];
        for (const b of boxes) {
          const o = intersect(b, zone);
          if (o.w > TOL && o.h > TOL) {
            findings.push({ code: 'keepout', severity: 'error', page: pageNo, box: b, message: `${describeNode(node)} ${boxText(b)} enters the keep-out ${boxText(zone)}` });
            break;
          }
        }
      }
    }

    // 3. below the wrap area
    const below = (node: NNode): boolean => {
      if (node.decor || node.fixed) return false;
      let reported = false;
      for (const c of node.children) if (below(c)) reported = true;
      if (!reported && node.box.y + node.box.h > contentBottom + TOL) {
        findings.push({
          code: 'below-wrap-area', severity: 'error', page: pageNo, box: node.box,
          message: `${describeNode(node)} ends at y ${f1(node.box.y + node.box.h)}, under the content bottom ${f1(contentBottom)}`,
        });
        return true;
      }
      return reported;
    };
    for (const n of page.nodes) below(n);

    // 4. header alone
    const hasHeader = all.some((w) => w.node.id === headerId);
    const hasRow = all.some((w) => w.node.id?.startsWith(rowPrefix));
    if (hasHeader && !hasRow) {
      findings.push({ code: 'header-only-page', severity: 'error', page: pageNo, message: 'the only table content on this page is the repeated header row' });
    }

    for (const { node } of all) {
      if (!node.id || !node.noWrap || node.fixed || node.decor) continue;
      const seen = splitSeen.get(node.id);
      if (!seen) splitSeen.set(node.id, { pages: [pageNo], box: node.box });
      else if (!seen.pages.includes(pageNo)) seen.pages.push(pageNo);
    }
  });

  // 5. split blocks
  for (const [id, seen] of splitSeen) {
    if (seen.pages.length > 1) {
      findings.push({
        code: 'split-block', severity: 'error', page: seen.pages[0], box: seen.box,
        message: `wrap={false} block #${id} appears on pages ${seen.pages.join(' and ')}`,
      });
    }
  }

  // 6. closing block at the bottom of the last page
  if (settings.closingId && pages.length > 0) {
    const last = pages[pages.length - 1];
    const limit = last.height - frame.pad.bottom;
    const closing = walk(last.nodes, null, []).find((w) => w.node.id === settings.closingId)?.node;
    if (!closing) {
      findings.push({ code: 'closing-not-at-bottom', severity: 'error', page: pages.length, message: `closing block #${settings.closingId} is not on the last page` });
    } else {
      const bottom = closing.box.y + closing.box.h;
      if (Math.abs(bottom - limit) > TOL) {
        findings.push({
          code: 'closing-not-at-bottom', severity: 'error', page: pages.length, box: closing.box,
          message: `closing block #${settings.closingId} ends at y ${f1(bottom)}, the wrap area ends at ${f1(limit)}`,
        });
      }
    }
  }
  return findings;
}
