// The room under a text's box that its last line's marks may reach into: a
// line in a script of India whose marks reach below its box needs a taller
// line only where that room is not free (textLeading), so a block that knows
// what is drawn under it passes the room, in its plan and its drawing alike.

import { roleStyle, type RoleRef } from '../model/typography';
import { chunkedFit, fittedLine, INDIC_SCRIPT, inkRoomAbove, measureRole, roomForLines, textLeading, wrapRole } from './measure';

/** A text drawn under another, as the kit draws it: FlowText (`flow`), ChunkedText (`chunked`) or FitText drawn whole (`whole`). */
export interface TextUnder {
  text: string | undefined | false;
  role: RoleRef;
  width: number;
  as: 'flow' | 'chunked' | 'whole';
}

/** The size a text is drawn at in its width: a FlowText with a word wider than its width is drawn as a ChunkedText. */
export function drawnSize({ text, role, width, as }: TextUnder & { text: string }): number {
  if (as === 'whole') return fittedLine(text, role, width, undefined, {}, true).size;
  if (as === 'flow' && !hasWordWider(text, role, width)) return roleStyle(role).size;
  return chunkedFit(text, role, width).size;
}

const hasWordWider = (text: string, role: RoleRef, width: number): boolean =>
  text.split(' ').some((word) => measureRole(role, word) > width + 0.000001);

/** The lines a text is drawn in at its width, as its component breaks it. */
export function drawnLines({ text, role, width, as }: TextUnder & { text: string }): string[] {
  if (as === 'whole') return [text];
  if (as === 'flow' && !hasWordWider(text, role, width)) return wrapRole(text, role, width);
  return chunkedFit(text, role, width).chunks;
}

/**
 * The height of a text as its component draws it at its width: its lines, each of the line height
 * it is drawn with at its size (a FlowText or ChunkedText broken into chunks holds them as lines of
 * one text), given the room under its box and whether it is known to take one line (textLeading).
 */
export function drawnHeight(t: TextUnder & { text: string }, roomBelow = 0, oneLine = false): number {
  const lines = drawnLines(t);
  const chunked = t.as === 'chunked' || (t.as === 'flow' && hasWordWider(t.text, t.role, t.width));
  const drawn = chunked && lines.length > 1 ? lines.join('\n') : t.text;
  return lines.length * textLeading(t.role, drawn, { size: drawnSize(t) }, roomBelow, oneLine);
}

/** `room` under a drawn text's box, as far as its own lines let it be used (roomForLines). */
export const roomForDrawn = (t: TextUnder & { text: string }, room: number): number =>
  roomForLines(drawnLines(t), t.role, room, { size: drawnSize(t) });

/** The room between the top of a drawn text's box and its highest marks (inkRoomAbove at the size it is drawn). */
export const roomAboveDrawn = (t: TextUnder & { text: string }): number => inkRoomAbove(t.role, t.text, { size: drawnSize(t) });

/**
 * The room under a text's box free of ink: the room above the ink of the first of `under` that is
 * drawn (at the size it is drawn) when it stands right under the box, or, when none is drawn,
 * `clear`: the room down to the next ink that the layout keeps in every form.
 */
export function roomOver(under: readonly TextUnder[], clear: number): number {
  for (const t of under) {
    if (!t.text) continue;
    return roomAboveDrawn({ ...t, text: t.text });
  }
  return clear;
}

/**
 * The room under each of a stack of texts drawn one right under the other (roomOver), the last
 * `clear` above the next ink; none is measured under a text with no script of India, whose line
 * keeps its role's leading whatever the room.
 */
export const stackRooms = (stack: readonly TextUnder[], clear: number): number[] =>
  stack.map((t, k) => (t.text && INDIC_SCRIPT.test(t.text) ? roomForDrawn({ ...t, text: t.text }, roomOver(stack.slice(k + 1), clear)) : 0));
