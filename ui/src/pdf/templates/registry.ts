// The template catalogue and lookup. Templates not drawn yet render as "classic".

import { classicTemplate } from './classic';
import { lineaTemplate, monogramTemplate, serenityTemplate } from './neutral';
import { purplePopTemplate } from './purplePop';
import { citrusSplitTemplate } from './citrusSplit';
import { crimsonGridTemplate, tangerineLedgerTemplate } from './ledger';
import { slateBandTemplate, tealSwooshTemplate } from './band';
import { cobaltStripeTemplate } from './cobaltStripe';
import { highlighterTemplate } from './highlighter';
import { marbleTemplate } from './marble';
import { monolithTemplate } from './monolith';
import type { CatalogueEntry, TemplateRecord } from './types';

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

/** Drawn templates by id; the later templates add themselves here. */
const REGISTRY: Record<string, TemplateRecord> = Object.create(null);
REGISTRY.classic = classicTemplate;
// Ledger, band and standalone templates.
for (const t of [crimsonGridTemplate, tangerineLedgerTemplate, slateBandTemplate, tealSwooshTemplate, cobaltStripeTemplate, highlighterTemplate, marbleTemplate, monolithTemplate]) REGISTRY[t.id] = t;

// Neutral family.
for (const t of [lineaTemplate, monogramTemplate, serenityTemplate]) REGISTRY[t.id] = t;
// Northline family.
for (const t of [purplePopTemplate, citrusSplitTemplate]) REGISTRY[t.id] = t;

export function registerTemplate(t: TemplateRecord): void {
  REGISTRY[t.id] = t;
}

const own = (o: object, key: string) => Object.prototype.hasOwnProperty.call(o, key);

export function catalogueEntry(id: string): CatalogueEntry {
  return TEMPLATE_CATALOGUE.find((e) => e.id === id) ?? TEMPLATE_CATALOGUE[0];
}

/** The template an id names; anything unknown (or not drawn yet) gives "classic". */
export function lookupTemplate(id: string): TemplateRecord {
  return typeof id === 'string' && own(REGISTRY, id) ? REGISTRY[id] : REGISTRY.classic;
}
