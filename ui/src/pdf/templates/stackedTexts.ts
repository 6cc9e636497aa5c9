// Texts drawn one under another in a block (a party's name, its address lines, its contacts, its
// GSTIN): how far the last line of each may reach under its box without touching the ink of the
// text under it, so that a text in a script of India is given only the room its own marks take.

import type { RoleRef } from '../model/typography';
import { INDIC_SCRIPT } from '../kit/measure';
import { roomAboveDrawn, roomForDrawn, type TextUnder } from '../kit/roomUnder';

/** How a text of the block is drawn: FlowText, ChunkedText (a phone, an e-mail) or FitText whole on one line (a GSTIN). */
export type StackedKind = TextUnder['as'];

export interface StackedText {
  text: string;
  role: RoleRef;
  kind: StackedKind;
}

const roomAbove = (t: StackedText, width: number): number => roomAboveDrawn({ ...t, width, as: t.kind });

/**
 * The room under each text's box that its last line's marks may reach into (see textLeading):
 * down to the highest marks of the text drawn under it, at the size that one is drawn; under
 * the last, `after`: the room the layout keeps under the block in all its forms. A text in no
 * script of India keeps its role's leading whatever the room, and is given none.
 */
export function stackedRooms(texts: readonly StackedText[], width: number, after: number): number[] {
  return texts.map((t, i) => {
    if (!INDIC_SCRIPT.test(t.text)) return 0;
    const next = texts[i + 1];
    // An empty text has no ink to measure the room above: none is counted.
    const room = !next ? after : next.text.trim() ? roomAbove(next, width) : 0;
    return roomForDrawn({ ...t, width, as: t.kind }, room);
  });
}

/** The room above the block's first text that a line over it may reach into: to its highest marks. */
export const roomAboveStack = (texts: readonly StackedText[], width: number): number =>
  texts.length && texts[0].text.trim() ? roomAbove(texts[0], width) : 0;
