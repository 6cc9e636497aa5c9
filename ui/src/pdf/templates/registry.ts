// The drawn templates by id and their lookup. Templates not drawn yet render as "classic".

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
import type { TemplateRecord } from './types';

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

/** The template an id names; anything unknown (or not drawn yet) gives "classic". */
export function lookupTemplate(id: string): TemplateRecord {
  return typeof id === 'string' && own(REGISTRY, id) ? REGISTRY[id] : REGISTRY.classic;
}
