// The catalogue faces each template draws an invoice in Latin script with. A render loads them
// before its first layout, so that layout is its only one; faces beyond these (another script in
// the texts) are still found while drawing. A test holds the table to what each template draws.

import { catalogueFace, type CatalogueFaceRef } from '../fonts/loadedFaces';
import type { RenderPrefs } from '../model/renderPrefs';

type Face = readonly [family: string, weight: number, style?: 'italic'];

const PLEX = 'IBM Plex Sans';
const OPEN = 'Open Sans';
const MONT = 'Montserrat';
const POPPINS = 'Poppins';
const DM = 'DM Sans';

export const TEMPLATE_FACES: Readonly<Record<string, readonly Face[]>> = {
  classic: [[PLEX, 400], [PLEX, 400, 'italic'], [PLEX, 600]],
  linea: [[MONT, 400], [MONT, 700]],
  monogram: [[PLEX, 400], [PLEX, 700], [OPEN, 400], [OPEN, 500], [OPEN, 700]],
  serenity: [[PLEX, 400], [PLEX, 700], [OPEN, 400], [OPEN, 500], [OPEN, 700]],
  'purple-pop': [[DM, 400], [DM, 700], [MONT, 400], [MONT, 700], [POPPINS, 800]],
  'citrus-split': [[DM, 400], [DM, 700], ['Jost', 700], [MONT, 400], [MONT, 700]],
  'crimson-grid': [[POPPINS, 400], [POPPINS, 600], [POPPINS, 700]],
  'tangerine-ledger': [['Inter', 400], ['Inter', 600], ['Inter', 700], [POPPINS, 600], [POPPINS, 700]],
  'slate-band': [[MONT, 400], [MONT, 500], [MONT, 700]],
  'teal-swoosh': [[MONT, 400], [MONT, 500], [MONT, 700]],
  'cobalt-stripe': [[PLEX, 400], [PLEX, 700], [OPEN, 400], [OPEN, 700], [POPPINS, 400], [POPPINS, 600], [POPPINS, 700]],
  highlighter: [[MONT, 400], [POPPINS, 400], [POPPINS, 500], [POPPINS, 600], [POPPINS, 700]],
  marble: [[PLEX, 400], [PLEX, 700], ['Jost', 400], ['Jost', 700], ['Lustria', 400]],
  monolith: [[POPPINS, 400], [POPPINS, 600], [POPPINS, 700]],
};

/**
 * The faces a render with these preferences starts by loading: its template's, unless the
 * preferences draw with the user's own fonts (those replace some of them; the render finds what
 * it needs).
 */
export function templateFaces(prefs: Pick<RenderPrefs, 'templateId' | 'fonts'>): CatalogueFaceRef[] {
  if (prefs.fonts && Object.keys(prefs.fonts).length > 0) return [];
  const refs: CatalogueFaceRef[] = [];
  for (const [family, weight, style] of TEMPLATE_FACES[prefs.templateId] ?? []) {
    const ref = catalogueFace(family, weight, style === 'italic');
    if (ref) refs.push(ref);
  }
  return refs;
}
