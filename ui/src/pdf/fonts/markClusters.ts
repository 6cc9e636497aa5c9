// Letters written with combining marks ("s" + U+0301, "n" + U+0323) and letters a font holds only
// as their parts ("ṇ" in a font that has "n" and U+0323 but no "ṇ"). The font library shapes such
// a letter in the form its font has (composed where the font has the composed letter, else as a
// base and marks), and the renderer maps glyphs back to the text by their characters: a text
// handed over in another form is broken and sliced at the wrong glyphs, drawn wider than it was
// measured. So each such letter is written in the form of the font that draws it, and is drawn
// whole in that font, base and marks, so that the marks are attached to their base.

import { getScript } from 'unicode-properties';

/** Combining marks of no script of their own: accents, dots, bars and rings over or under a letter. */
export const isCombiningMark = (cp: number): boolean =>
  (cp >= 0x0300 && cp <= 0x036f) || (cp >= 0x1ab0 && cp <= 0x1aff) || (cp >= 0x1dc0 && cp <= 0x1dff)
  || (cp >= 0x20d0 && cp <= 0x20ff) || (cp >= 0xfe20 && cp <= 0xfe2f);

/**
 * Texts that may hold a letter with marks or a letter that has parts: Latin, Greek and Cyrillic
 * letters beyond ASCII, and the combining marks. Others are handed over as they are.
 */
const MAY_HAVE_PARTS = /[\u00c0-\u024f\u0300-\u036f\u0370-\u04ff\u1ab0-\u1aff\u1dc0-\u1fff\u20d0-\u20ff\ufe20-\ufe2f]/;

export const mayHaveParts = (text: string): boolean => MAY_HAVE_PARTS.test(text);

/**
 * A text's letters, in order, each with the combining marks after it (a mark at the start stands
 * alone). Joined, they give the text back.
 */
export function markClusters(text: string): string[] {
  const out: string[] = [];
  for (const ch of text) {
    if (out.length > 0 && isCombiningMark(ch.codePointAt(0) as number)) out[out.length - 1] += ch;
    else out.push(ch);
  }
  return out;
}

/**
 * Scripts whose letters take the marks above: Latin, Greek and Cyrillic, and signs of no script. A
 * letter of another script is never written in another form: a vowel sign of a script of India
 * that decomposes (Tamil "ொ" into "ெ" and "ா") has no form of its own outside its syllable (shaped
 * alone it is drawn after a dotted circle), and the renderer shapes such text as typed.
 */
const TAKES_MARKS = new Set(['Latin', 'Greek', 'Cyrillic', 'Common', 'Inherited']);

/**
 * Whether a cluster's form depends on its font: a letter of a script that takes marks (or a mark
 * standing alone), with marks after it or with parts of its own.
 */
export function hasParts(cluster: string): boolean {
  const cp = cluster.codePointAt(0) as number;
  if (cluster.length === (cp > 0xffff ? 2 : 1) && cluster.normalize('NFD') === cluster) return false;
  return TAKES_MARKS.has(getScript(cp));
}

/**
 * The offsets in `typed` of the ends of the clusters whose forms joined make `drawn`, by their
 * offsets in `drawn`: breaks in a drawn text fall between clusters, and this finds them in the text
 * as typed.
 */
export function typedOffsets(typedClusters: readonly string[], drawnClusters: readonly string[]): Map<number, number> {
  const at = new Map<number, number>([[0, 0]]);
  let typed = 0;
  let drawn = 0;
  typedClusters.forEach((c, i) => {
    typed += c.length;
    drawn += drawnClusters[i].length;
    at.set(drawn, typed);
  });
  return at;
}
