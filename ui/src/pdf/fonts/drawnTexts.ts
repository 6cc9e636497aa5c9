// The texts a render draws, as the fonts see them: each is measured in its family (so the faces
// it needs become known to the render) and checked against the fonts of the family's chain.

import { getMeasurer } from './measurer';

const found = new Set<number>();

/**
 * Notes a text as drawn in a family, weight and style: measuring it makes the faces it needs
 * known to the render (they are loaded before the render runs again), and the characters no font
 * of the chain has are kept for the finding.
 */
export function noteDrawnText(text: string, family: string, weight: number, italic: boolean): void {
  if (!text) return;
  const m = getMeasurer();
  m.measureWidth(text, family, weight, italic, 10);
  for (const cp of m.missing(text, family, weight, italic)) found.add(cp);
}

export function takeUnprintable(): number[] {
  const out = [...found];
  found.clear();
  return out;
}
