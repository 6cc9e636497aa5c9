// Parts the northline templates ("purple-pop", "citrus-split") share: roles
// in the substitutable faces (a "Gotham" role is drawn at 96 % of its design
// size unless the user imported the face), contacts with icons, bullet terms,
// rate cells, and the heights the planners add up.

import { View } from '@react-pdf/renderer';
import type { InvoiceDocModel } from '../model/docModel';
import { ownFontRoles, roleStyle, type Role, type RoleRef, type Scale } from '../model/typography';
import { ChunkedText, FlowText } from '../kit/components';
import { lineCount, measureRole } from '../kit/measure';
import { codeCell } from '../kit/codeColumn';
import { type Cell } from '../kit/itemsTable';
import { roomForDrawn } from '../kit/roomUnder';
import { chunkedLines, lead } from './pagePlan';

const hundredths = (x: number): number => Math.round(x * 100) / 100;

export type RoleSpec = Omit<Role, 'italic' | 'ownFont'> & {
  /** Drawn at its design size even in the substitute face. */
  exact?: boolean;
};

const DM = 'DM Sans';

/** The small roles both northline templates share (all "DM Sans"). */
export const NORTHLINE_SMALL_ROLES: Record<string, RoleSpec> = {
  small: { face: DM, weight: 400, size: 9, leading: 12 },
  body: { face: DM, weight: 400, size: 9, leading: 12 },
  bodyStrong: { face: DM, weight: 700, size: 9, leading: 12 },
  fine: { face: DM, weight: 400, size: 7, leading: 10 },
  signName: { face: DM, weight: 700, size: 9.5, leading: 13 },
  footer: { face: DM, weight: 400, size: 7 },
};

/** A role; in "Gotham" it is drawn at 96 % of its design size, and at the design size in an imported face. */
export function northlineRole(r: RoleSpec): Role {
  const role: Role = { face: r.face, weight: r.weight, size: r.size };
  if (r.leading !== undefined) role.leading = r.leading;
  if (r.tracking) role.tracking = r.tracking;
  if (r.caps) role.caps = true;
  if (r.minSize !== undefined) role.minSize = r.minSize;
  if (r.face === 'Gotham' && !r.exact) {
    role.size = hundredths(r.size * 0.96);
    role.ownFont = { size: r.size };
  }
  return role;
}

export const northlineScale = (specs: Record<string, RoleSpec>): Scale =>
  ownFontRoles(Object.fromEntries(Object.entries(specs).map(([k, v]) => [k, northlineRole(v)])));

/** The supplier name stands beside the logo unless the logo already shows it, or the name is blank. */
export const showsSupplierName = (model: InvoiceDocModel, logoHasName: boolean, hasLogo: boolean): boolean =>
  Boolean(model.supplier.name.trim()) && !(hasLogo && logoHasName);

/**
 * The room under a name's box that its last line's marks may reach into: `room`, what stands under
 * the box leaves, as far as the name's own lines let it be used (roomForLines).
 */
export const nameRoomBelow = (text: string, role: RoleRef, width: number, room: number): number =>
  roomForDrawn({ text, role, width, as: 'flow' }, room);

/** Lines a one-line contact (phone, e-mail) takes, drawn as ContactText. */
export const contactLines = chunkedLines;

/** Rate cell: "—" for fixed lines; the short rate when it fits the column; else the price and, under it, the unit. */
export function rateCell(it: InvoiceDocModel['items'][number], body: RoleRef, sub: RoleRef, textWidth: number): Cell {
  if (!it.priceText || !it.rateShort) return '—';
  if (measureRole(body, it.rateShort) <= textWidth + 0.000001) return it.rateShort;
  return [it.priceText, { text: it.perText ?? '', role: sub }];
}

/** The description lines, and the HSN/SAC code as a line under them. */
export function descriptionCell(it: InvoiceDocModel['items'][number], sub: RoleRef): Cell {
  const lines: Cell = [...it.descriptionLines];
  if (it.hsnSac) lines.push(codeCell(`HSN/SAC: ${it.hsnSac}`, sub));
  return lines;
}

export const BULLET_DOT = 3.8;

/** The height of the notes as bullets: each line wrapped at the text width. */
export function bulletsHeight(lines: readonly string[], role: RoleRef, textWidth: number, gap = 0): number {
  return lines.reduce((h, l, i) => h + lineCount(l, role, textWidth) * lead(role, l) + (i > 0 ? gap : 0), 0);
}

/** The notes as bullets: a round dot centred on the first line, the text at `textOffset` from the dot's left edge. */
export function Bullets({ lines, role, color, textOffset, width, gap = 0, left = 0 }: { lines: string[]; role: RoleRef; color: string; textOffset: number; width: number; gap?: number; left?: number }) {
  const r = roleStyle(role);
  const dotTop = ((r.leading ?? r.size) - BULLET_DOT) / 2;
  const textW = Math.max(1, width - textOffset);
  return (
    <View style={{ marginLeft: left }}>
      {lines.map((line, i) => (
        <View key={i} wrap={false} style={{ flexDirection: 'row', marginTop: i > 0 ? gap : 0 }}>
          <View style={{ width: textOffset }}>
            <View style={{ marginTop: dotTop, width: BULLET_DOT, height: BULLET_DOT, borderRadius: BULLET_DOT / 2, backgroundColor: color }} />
          </View>
          <View style={{ width: textW }}>
            <FlowText role={role} color={color} width={textW} text={line} />
          </View>
        </View>
      ))}
    </View>
  );
}

/** A one-line contact drawn as ChunkedText (it shrinks, then breaks after punctuation). */
export function ContactText({ text, role, color, width, align }: { text: string; role: RoleRef; color?: string; width: number; align?: 'left' | 'right' }) {
  return <ChunkedText role={role} color={color} width={width} align={align} fill={Boolean(align)} text={text} />;
}
