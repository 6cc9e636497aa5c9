// The template ids the render scripts (PNG pages, benchmark) go through: every
// template that is drawn. Add an id here when its template is drawn.
export const DRAWN_TEMPLATE_IDS: readonly string[] = [
  'classic',
  'linea', 'monogram', 'serenity', 'purple-pop', 'citrus-split',
  'crimson-grid', 'tangerine-ledger', 'slate-band', 'teal-swoosh', 'cobalt-stripe', 'highlighter', 'marble', 'monolith',
];
