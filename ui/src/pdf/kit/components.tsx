// The layout kit's components: text that fits, shrinks, cuts or breaks by
// measuring with the embedded fonts, rows planned over their width, padded
// boxes, page-break helpers, decoration blocks and the items table.

import { cloneElement, createContext, isValidElement, useContext, type ReactNode } from 'react';
import { Text, View } from '@react-pdf/renderer';
import { drawingFamilies } from '../fonts/loadedFaces';
import { noteDrawnText } from '../fonts/drawnTexts';
import { roleLetterSpacing, roleStyle, type Role, type RoleRef } from '../model/typography';
import { resolveFace } from '../model/userFonts';
import { planColumns, type ColumnSpec } from './columns';
import { useTableSegment } from './segments';
import { chunkedFit, drawnLetters, fittedLine, wrappedFit, measureRole, textLeading, withoutSoftHyphens } from './measure';
import { cellLineLayout, cellLines, cellLineRooms, gridBorderWidths, innerRuleWidths, type Cell, type CellLine } from './itemsTable';

type Style = Record<string, unknown>;

const WidthContext = createContext<number | null>(null);

export function AvailableWidthProvider({ width, children }: { width: number; children?: ReactNode }) {
  return <WidthContext.Provider value={width}>{children}</WidthContext.Provider>;
}

export function useAvailableWidth(): number {
  const w = useContext(WidthContext);
  if (w === null) throw new Error('useAvailableWidth outside an AvailableWidthProvider (the page frame provides the root)');
  return w;
}

/** Block identifiers travel as a prop the layout tree keeps; the audit reads it. */
export const bid = (id: string | undefined): Record<string, unknown> => (id ? { bid: id } : {});

export interface TxtProps {
  role: RoleRef;
  children?: string;
  face?: string;
  family?: string;
  weight?: number;
  italic?: boolean;
  size?: number;
  color?: string;
  align?: 'left' | 'right' | 'center';
  width?: number;
  grow?: boolean;
  maxLines?: number;
  style?: Style;
  id?: string;
  /** The whole text, when the kit drew it cut with "…" (the layout audit compares the two). */
  cutFrom?: string;
  /**
   * Its template plans to cut it with "…" after its `maxLines` lines (a strip's or band's line
   * limit; another block prints it whole): as decoration drawn so, it is no fault of the layout.
   */
  plannedCut?: boolean;
  /** Room under the box that the last line's marks may reach into (a table cell's padding); see textLeading. */
  roomBelow?: number;
  /** The text is known to take one line, so it needs no room between lines (its plan says the same); see textLeading. */
  oneLine?: boolean;
}

/** The renderer style of a role (font chain, size, spacing, caps). */
export function roleFontStyle(role: Role, o: { face?: string; family?: string; weight?: number; italic?: boolean; size?: number } = {}): Style {
  const size = o.size ?? role.size;
  const family = o.family ?? resolveFace(o.face ?? role.face);
  const spacing = roleLetterSpacing(role, size);
  const weight = o.weight ?? role.weight;
  const italic = Boolean(o.italic ?? role.italic);
  const style: Style = {
    fontFamily: drawingFamilies(family, weight, italic),
    fontSize: size,
    fontWeight: weight,
    fontStyle: italic ? 'italic' : 'normal',
  };
  if (spacing) style.letterSpacing = spacing;
  if (role.caps) style.textTransform = 'uppercase';
  return style;
}

/** Notes a text drawn in a role (its faces, its unprintable characters) for the render. */
function noteRoleText(role: Role, o: { face?: string; family?: string; weight?: number; italic?: boolean }, text: string): void {
  const family = o.family ?? resolveFace(o.face ?? role.face);
  noteDrawnText(role.caps ? text.toUpperCase() : text, family, o.weight ?? role.weight, Boolean(o.italic ?? role.italic));
}

export function Txt(p: TxtProps) {
  const role = roleStyle(p.role);
  if (role.leading === undefined) throw new Error('Txt needs a role with a leading; use RenderTxt for render-prop text');
  noteRoleText(role, p, p.children ?? '');
  const style: Style = { ...roleFontStyle(role, p), lineHeight: `${textLeading(role, p.children ?? '', p, p.roomBelow, p.oneLine)}pt` };
  if (p.color) style.color = p.color;
  if (p.align) style.textAlign = p.align;
  if (p.width !== undefined) style.width = p.width;
  if (p.grow) style.flexGrow = 1;
  if (p.maxLines) {
    style.maxLines = p.maxLines;
    style.textOverflow = 'ellipsis';
  }
  return (
    <Text {...bid(p.id)} {...(p.cutFrom !== undefined ? { cutFrom: p.cutFrom } : {})} {...(p.plannedCut ? { plannedCut: true } : {})} style={{ ...style, ...(p.style ?? {}) } as never}>
      {drawnLetters(p.role, withoutSoftHyphens(p.children ?? ''), p)}
    </Text>
  );
}

export interface RenderTxtProps extends Omit<TxtProps, 'children' | 'maxLines'> {
  render: (info: { pageNumber: number; totalPages: number }) => string;
  fixed?: boolean;
}

export function RenderTxt(p: RenderTxtProps) {
  const role = roleStyle(p.role);
  // The text is made while the pages are laid out; what it holds on a first and a later page
  // stands for it here.
  for (const sample of [p.render({ pageNumber: 1, totalPages: 1 }), p.render({ pageNumber: 2, totalPages: 2 })]) noteRoleText(role, p, sample);
  const style: Style = { ...roleFontStyle(role, p) };
  if (p.color) style.color = p.color;
  if (p.align) style.textAlign = p.align;
  if (p.width !== undefined) style.width = p.width;
  if (p.grow) style.flexGrow = 1;
  return (
    <Text
      {...bid(p.id)}
      fixed={p.fixed}
      style={{ ...style, ...(p.style ?? {}) } as never}
      render={({ pageNumber, totalPages }) => drawnLetters(p.role, p.render({ pageNumber, totalPages: totalPages ?? 0 }), p)}
    />
  );
}

export interface FitTextProps extends Omit<TxtProps, 'children' | 'maxLines'> {
  text: string;
  minSize?: number;
  /** Never cut (an invoice number, a date, a GSTIN): below the least size it keeps shrinking until it fits. */
  whole?: boolean;
}

/**
 * One line fitted into its width: shrunk in 0.25 pt steps, else cut with "…".
 * An amount, or a text drawn whole, is never cut: it keeps shrinking until it fits.
 */
export function FitText(p: FitTextProps) {
  const avail = useContext(WidthContext);
  const width = p.width ?? avail ?? 0;
  const line = fittedLine(p.text, p.role, width, p.minSize, p, p.whole);
  return <Txt {...p} size={line.size} maxLines={line.cut ? 1 : undefined} cutFrom={line.cut ? p.text : undefined}>{line.text}</Txt>;
}

export interface ChunkedTextProps extends Omit<TxtProps, 'children' | 'maxLines'> {
  text: string;
  fill?: boolean;
  minSize?: number;
  /** The most lines the chunks take (two unless told): the text shrinks further, down to the legible floor, rather than take more. */
  maxLines?: number;
  /** Another block prints the text whole: at the legible floor it keeps to `maxLines`, its last line ending in "…". */
  cut?: boolean;
}

/**
 * Texts without spaces, and contacts (phones, e-mails): fitted on one line,
 * else, at the least size, broken only after a space or punctuation into
 * chunks that each fill a line of the width; smaller still, down to the
 * legible floor, when the chunks would take more than `maxLines` lines (two
 * unless told). Never cut, unless told that another block prints it whole.
 */
export function ChunkedText(p: ChunkedTextProps) {
  const avail = useContext(WidthContext);
  const width = p.width ?? avail ?? 0;
  const { maxLines, cut, ...txt } = p;
  const fit = chunkedFit(p.text, p.role, width, p.minSize, p, maxLines, cut);
  if (fit.chunks.length === 1 && fit.chunks[0] === p.text) {
    return <Txt {...txt} size={fit.size} width={p.fill || p.align ? width : p.width}>{p.text}</Txt>;
  }
  // One text node whose lines are the chunks (each fits the width, so the renderer breaks only at the line feeds).
  return (
    <Txt {...txt} width={width} size={fit.size} {...(fit.cut ? { maxLines: fit.chunks.length, cutFrom: p.text } : {})}>
      {fit.chunks.join('\n')}
    </Txt>
  );
}

export interface WrappedTextProps extends Omit<TxtProps, 'children' | 'maxLines'> {
  text: string;
  /** The lines it keeps to while it can shrink (down to the legible floor); below that it takes more. */
  maxLines: number;
}

/** A text drawn whole over lines of the width: in at most `maxLines` lines, shrunk to keep to them, else at the legible floor in the lines it needs. */
export function WrappedText(p: WrappedTextProps) {
  const avail = useContext(WidthContext);
  const width = p.width ?? avail ?? 0;
  const { maxLines, ...txt } = p;
  const fit = wrappedFit(p.text, p.role, width, maxLines, p);
  // One text node whose lines each fit the width, so the renderer breaks only at the line feeds.
  return <Txt {...txt} width={width} size={fit.size}>{fit.lines.join('\n')}</Txt>;
}

export function widestWord(text: string, role: RoleRef, o: TxtProps | ChunkedTextProps = { role }): number {
  let w = 0;
  for (const word of text.split(' ')) if (word) w = Math.max(w, measureRole(role, word, o));
  return w;
}

/** Ordinary wrapped text; a word wider than the width makes it a ChunkedText. */
export function FlowText(p: Omit<ChunkedTextProps, 'fill'>) {
  const avail = useContext(WidthContext);
  const width = p.width ?? avail ?? 0;
  if (widestWord(p.text, p.role, p) > width + 0.000001) return <ChunkedText {...p} fill={Boolean(p.align)} />;
  return <Txt {...p}>{p.text}</Txt>;
}

/** A Txt whose letter spacing is compensated at its edges. */
export function SpacedText(p: TxtProps) {
  const role = roleStyle(p.role);
  const spacing = roleLetterSpacing(role, p.size ?? role.size);
  const margins = p.align === 'right' ? { marginRight: -spacing } : { marginLeft: spacing / 2, marginRight: -spacing / 2 };
  return <Txt {...p} style={{ ...margins, ...(p.style ?? {}) }} />;
}

export interface RowProps {
  cols: ColumnSpec[];
  gap?: number;
  width?: number;
  stackBelow?: number;
  align?: 'flex-start' | 'flex-end' | 'center' | 'stretch';
  style?: Style;
  id?: string;
  wrap?: boolean;
  children: ReactNode[];
}

export function Row(p: RowProps) {
  const avail = useContext(WidthContext);
  const width = p.width ?? avail ?? 0;
  const kids = p.children;
  if (kids.length !== p.cols.length) throw new Error(`Row: ${kids.length} children for ${p.cols.length} column specs`);
  const gap = p.gap ?? 0;
  const plan = planColumns(width, p.cols, gap);
  const stack = !plan.ok || (p.stackBelow !== undefined && width < p.stackBelow);
  const wrapProps = p.wrap === false ? { wrap: false } : {};
  if (stack) {
    return (
      <View {...bid(p.id)} {...wrapProps} style={{ width, ...(p.style ?? {}) }}>
        {kids.map((k, i) => (
          <View key={i} style={{ width, marginTop: i > 0 ? gap : 0 }}>
            <AvailableWidthProvider width={width}>{k}</AvailableWidthProvider>
          </View>
        ))}
      </View>
    );
  }
  return (
    <View {...bid(p.id)} {...wrapProps} style={{ width, flexDirection: 'row', alignItems: p.align ?? 'flex-start', ...(p.style ?? {}) }}>
      {kids.map((k, i) => {
        const margin = i > 0 ? gap : 0;
        // A plain text column is laid out at its planned width without a wrapper box.
        if (isValidElement<TxtProps>(k) && (k.type === Txt || k.type === FitText) && k.props.width === undefined) {
          return cloneElement(k, { key: i, width: plan.widths[i], style: { marginLeft: margin, ...(k.props.style ?? {}) } });
        }
        return (
          <View key={i} style={{ width: plan.widths[i], marginLeft: margin }}>
            <AvailableWidthProvider width={plan.widths[i]}>{k}</AvailableWidthProvider>
          </View>
        );
      })}
    </View>
  );
}

type SidesInput = number | { top?: number; right?: number; bottom?: number; left?: number };

export interface PaddedBoxProps {
  pad: SidesInput;
  borderLeft?: number;
  borderRight?: number;
  style?: Style;
  id?: string;
  wrap?: boolean;
  children?: ReactNode;
}

export function PaddedBox(p: PaddedBoxProps) {
  const avail = useContext(WidthContext) ?? 0;
  const s = typeof p.pad === 'number' ? { top: p.pad, right: p.pad, bottom: p.pad, left: p.pad } : p.pad;
  const inner = Math.max(0, avail - (s.left ?? 0) - (s.right ?? 0) - (p.borderLeft ?? 0) - (p.borderRight ?? 0));
  return (
    <View
      {...bid(p.id)}
      {...(p.wrap === false ? { wrap: false } : {})}
      style={{
        paddingTop: s.top ?? 0, paddingRight: s.right ?? 0, paddingBottom: s.bottom ?? 0, paddingLeft: s.left ?? 0,
        borderLeftWidth: p.borderLeft ?? 0, borderRightWidth: p.borderRight ?? 0, ...(p.style ?? {}),
      }}
    >
      <AvailableWidthProvider width={inner}>{p.children}</AvailableWidthProvider>
    </View>
  );
}

/** Moves the next block to a new page unless `height` of what follows fits. */
export function KeepWithNext({ height }: { height: number }) {
  return <View minPresenceAhead={height} style={{ height: 0 }} />;
}

/** Grows over the free height of its page, so the closing block after it ends at the bottom. */
export function ClosingSpacer({ height }: { height: number }) {
  return <View minPresenceAhead={height} style={{ flexGrow: 1 }} />;
}

export interface DecorItem {
  x: number;
  y: number;
  width: number;
  height: number;
  content?: ReactNode;
  style?: Style;
}

/** Decoration at absolute page positions, converted to the block's own origin. */
export function DecorBlock({ items, origin }: { items: DecorItem[]; origin: { x: number; y: number } }) {
  return (
    <View {...bid('decor')} wrap={false} style={{ position: 'relative', height: 0 }}>
      {items.map((it, i) => (
        <View
          key={i}
          {...bid('decor')}
          style={{ position: 'absolute', left: it.x - origin.x, top: it.y - origin.y, width: it.width, height: it.height, ...(it.style ?? {}) }}
        >
          {it.content}
        </View>
      ))}
    </View>
  );
}

export interface ItemsTableProps {
  columns: ColumnSpec[];
  gap?: number;
  width?: number;
  header: Cell[];
  rows: Cell[][];
  roles: { head: RoleRef; body: RoleRef };
  align: Array<'left' | 'right' | 'center'>;
  headAlign?: Array<'left' | 'right' | 'center'>;
  padX?: number;
  padY?: number;
  headPadY?: number;
  padLeft?: number[];
  padRight?: number[];
  border?: number;
  headBorder?: number;
  borderColor?: string;
  headColor?: string | string[];
  headerStyle?: Style;
  rowStyle?: Style | ((index: number) => Style);
  headCellStyle?: Style[];
  grid?: { width: number; color: string; headerColor?: string; headerEdge?: string };
  innerRules?: { width: number; color: string; headerColor?: string };
  pill?: { inset: number; indent?: number };
  bleed?: { left: number; width: number; bg: string };
  headerTail?: ReactNode;
  headerTailH?: number;
  tail?: ReactNode;
  tailH?: number;
}

export function ItemsTable(t: ItemsTableProps) {
  const avail = useContext(WidthContext) ?? 0;
  const width = t.width ?? avail;
  const gap = t.gap ?? 0;
  const inset = t.pill?.inset ?? 0;
  const indent = t.pill?.indent ?? 0;
  const { widths } = planColumns(width - 2 * inset, t.columns, gap);
  const padX = t.padX ?? 0;
  const padY = t.padY ?? 4;
  const headPadY = t.headPadY ?? padY;
  const border = t.border ?? 0;
  const headBorder = t.headBorder ?? border;
  const borderColor = t.borderColor ?? '#000000';
  const n = t.columns.length;
  const gridWidths = t.grid ? gridBorderWidths(n, t.grid.width) : null;
  const ruleWidths = t.innerRules ? innerRuleWidths(n, t.innerRules.width) : null;
  const cells = (row: Cell[], head: boolean) =>
    row.map((cell, i) => {
      const color = head ? (Array.isArray(t.headColor) ? t.headColor[i] : t.headColor) : undefined;
      const align = head ? (t.headAlign ?? t.align)[i] : t.align[i];
      const box: Style = {
        width: widths[i], marginLeft: i > 0 ? gap : 0,
        paddingTop: head ? headPadY : padY, paddingBottom: head ? headPadY : padY,
        paddingLeft: padX + (t.padLeft?.[i] ?? 0), paddingRight: padX + (t.padRight?.[i] ?? 0),
      };
      let ownBorders = 0;
      if (t.grid && gridWidths) {
        const g = t.grid;
        const colour = head ? g.headerColor ?? g.color : g.color;
        box.borderRightWidth = g.width;
        box.borderRightColor = head && i === n - 1 ? g.headerEdge ?? colour : colour;
        ownBorders = g.width;
        if (i === 0) {
          box.borderLeftWidth = g.width;
          box.borderLeftColor = head ? g.headerEdge ?? colour : colour;
          ownBorders = gridWidths[0];
        }
        if (head) {
          box.borderTopWidth = g.width;
          box.borderTopColor = g.headerEdge ?? colour;
        }
        box.alignSelf = 'stretch';
      } else if (t.innerRules && ruleWidths && ruleWidths[i] > 0) {
        box.borderRightWidth = ruleWidths[i];
        box.borderRightColor = head ? t.innerRules.headerColor ?? t.innerRules.color : t.innerRules.color;
        ownBorders = ruleWidths[i];
        box.alignSelf = 'stretch';
      }
      if (head && t.headCellStyle?.[i]) Object.assign(box, t.headCellStyle[i]);
      const textWidth = Math.max(0, widths[i] - 2 * padX - (t.padLeft?.[i] ?? 0) - (t.padRight?.[i] ?? 0) - ownBorders);
      const lines = cellLines(cell);
      const roleOf = (line: CellLine) => line.role ?? (head ? t.roles.head : t.roles.body);
      // Each line as planned: fitted amounts, headers and numbers shrunk to keep their words
      // whole, other words wider than the column broken into chunks (each a line of its own).
      const laid = lines.map((line) => cellLineLayout(line, roleOf(line), textWidth, head));
      const rooms = cellLineRooms(lines, laid, head ? t.roles.head : t.roles.body, head ? headPadY : padY);
      const textOf = (line: CellLine, j: number) => (laid[j].chunked || laid[j].cut ? laid[j].lines.join('\n') : line.text);
      const lineProps = (line: CellLine, j: number) => ({
        role: roleOf(line), color, align, size: laid[j].size, roomBelow: rooms[j],
        maxLines: laid[j].cut ? 1 : undefined, cutFrom: laid[j].cut ? line.text : undefined,
      });
      if (lines.length === 1 && ownBorders === 0 && !laid[0].chunked) {
        // One line of text: the padded cell is the text node itself (fewer nodes to lay out).
        return <Txt key={i} {...lineProps(lines[0], 0)} style={box}>{textOf(lines[0], 0)}</Txt>;
      }
      return (
        <View key={i} style={box as never}>
          {lines.map((line, j) => (
            <Txt key={j} {...lineProps(line, j)} width={textWidth}>{textOf(line, j)}</Txt>
          ))}
        </View>
      );
    });
  const band = (content: ReactNode[], style: Style, extra: Record<string, unknown>, key?: number) =>
    t.pill ? (
      <View key={key} {...extra} style={{ marginLeft: indent, paddingLeft: inset, paddingRight: inset, ...style }}>
        <View style={{ flexDirection: 'row' }}>{content}</View>
      </View>
    ) : (
      <View key={key} {...extra} style={{ flexDirection: 'row', ...style }}>
        {content}
      </View>
    );
  const headRow = band(cells(t.header, true), { borderBottomWidth: headBorder, borderBottomColor: borderColor, ...(t.headerStyle ?? {}) }, bid('tbl-head'));
  const last = t.rows.length - 1;
  // In a split document each page element draws its own rows; the tail goes with the last.
  const segment = useTableSegment();
  const from = segment?.from ?? 0;
  const to = segment?.to ?? t.rows.length;
  const withTail = !segment || segment.last;
  const wrapped = t.headerTail !== undefined || t.bleed !== undefined;
  return (
    <View style={{ width }}>
      {wrapped ? (
        <View fixed>
          {t.bleed ? (
            <View style={{ position: 'absolute', left: -t.bleed.left, top: 0, bottom: t.headerTailH ?? 0, width: t.bleed.width, backgroundColor: t.bleed.bg }} />
          ) : null}
          {headRow}
          {t.headerTail ?? null}
        </View>
      ) : (
        <View fixed>{headRow}</View>
      )}
      {t.rows.slice(from, to).map((row, k) => {
        const i = from + k;
        return band(
          cells(row, false),
          { borderBottomWidth: border, borderBottomColor: borderColor, ...(typeof t.rowStyle === 'function' ? t.rowStyle(i) : t.rowStyle ?? {}) },
          { ...bid(`tbl-row-${i}`), wrap: false, ...(i === last && t.tailH ? { minPresenceAhead: t.tailH } : {}) },
          i,
        );
      })}
      {withTail ? t.tail : null}
    </View>
  );
}
