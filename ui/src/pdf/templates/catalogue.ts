// The template catalogue: what the screens list and pick from, without the templates' drawing
// code (that stays with the renderer, in the registry).
import type { CatalogueEntry } from './types';

const entry = (id: string, name: string, family: CatalogueEntry['family'], logoMode: CatalogueEntry['logoMode'], faces: string[] = [], badge?: string): CatalogueEntry => ({
  id, name, family, logoMode, faces, thumbnail: `/templates/${id}.png`, ...(badge ? { badge } : {}),
});

export const TEMPLATE_CATALOGUE: readonly CatalogueEntry[] = [
  entry('classic', 'Tovrin Standard', 'classic', 'default on'),
  entry('linea', 'Linea', 'neutral', 'opt-in', [], 'Matches your original format'),
  entry('monogram', 'Monogram', 'neutral', 'default on'),
  entry('serenity', 'Serenity', 'neutral', 'default on'),
  entry('crimson-grid', 'Crimson Grid', 'ledger', 'default on'),
  entry('tangerine-ledger', 'Tangerine Ledger', 'ledger', 'default on'),
  entry('slate-band', 'Slate Band', 'band', 'default on'),
  entry('teal-swoosh', 'Teal Swoosh', 'band', 'default on'),
  entry('purple-pop', 'Purple Pop', 'northline', 'opt-in', ['Gotham', 'Open Sauce One']),
  entry('citrus-split', 'Citrus Split', 'northline', 'default on', ['Now', 'Gotham']),
  entry('monolith', 'Monolith', 'standalone', 'default on'),
  entry('cobalt-stripe', 'Cobalt Stripe', 'standalone', 'default on'),
  entry('marble', 'Marble', 'standalone', 'opt-in', ['Now']),
  entry('highlighter', 'Highlighter', 'standalone', 'opt-in'),
];

export const FAMILY_LABELS: Readonly<Record<CatalogueEntry['family'], string>> = {
  classic: 'Classic', neutral: 'Neutral', ledger: 'Ledger', band: 'Band', northline: 'Northline', standalone: 'Standalone',
};

export function catalogueEntry(id: string): CatalogueEntry {
  return TEMPLATE_CATALOGUE.find((e) => e.id === id) ?? TEMPLATE_CATALOGUE[0];
}
