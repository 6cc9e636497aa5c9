// Texts drawn one under another in a block (a party's name, its address lines, its contacts, its
// GSTIN): how far the last line of each may reach under its box without touching the ink of the
// text under it, so that a text in a script of India is given only the room its own marks take.

import { roleStyle, type RoleRef } from '../model/typography';
import { chunkedFit, fittedLine, inkRoomAbove, INDIC_SCRIPT, measureRole } from '../kit/measure';

/** How a text of the block is drawn: FlowText, ChunkedText (a phone, an e-mail) or FitText whole on one line (a GSTIN). */
export type StackedKind = 'flow' | 'chunked' | 'whole';

export interface StackedText {
  text: string;
  role: RoleRef;
  kind: StackedKind;
}

const widestWord = (text: string, role: RoleRef): number => {
  let w = 0;
  for (const word of text.split(' ')) if (word) w = Math.max(w, measureRole(role, word));
  return w;
};

/** The size a text of the block is drawn at in the width, as its component fits it. */
export function stackedSize(t: StackedText, width: number): number {
  if (t.kind === 'whole') return fittedLine(t.text, t.role, width, undefined, {}, true).size;
  // FlowText draws a text with a word wider than its width as ChunkedText.
  if (t.kind === 'flow' && widestWord(t.text, t.role) <= width + 0.000001) return roleStyle(t.role).size;
  return chunkedFit(t.text, t.role, width).size;
}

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
    if (!next) return after;
    // An empty text has no ink to measure the room above: none is counted.
    return next.text.trim() ? inkRoomAbove(next.role, next.text, { size: stackedSize(next, width) }) : 0;
  });
}

/** The room above the block's first text that a line over it may reach into: to its highest marks. */
export const roomAboveStack = (texts: readonly StackedText[], width: number): number =>
  texts.length && texts[0].text.trim() ? inkRoomAbove(texts[0].role, texts[0].text, { size: stackedSize(texts[0], width) }) : 0;
