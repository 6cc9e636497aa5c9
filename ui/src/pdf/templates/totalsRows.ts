// The rows of the totals block above the total, as the ledger, band and
// standalone templates list them: the subtotal, the discount and the taxable
// value when the invoice has them, and one row a tax line, each template in
// its own words.

import type { InvoiceDocModel, TaxLine } from '../model/docModel';

type Totals = InvoiceDocModel['totals'];

/** A template's labels of the rows above the total. */
export interface TotalsLabels {
  subtotal: string;
  discount: string;
  taxable: string;
  tax: (line: TaxLine) => string;
}

/** The rows above the total as [label, amount]; the discount as "- amount". */
export function totalsRows(t: Totals, labels: TotalsLabels): Array<[string, string]> {
  const rows: Array<[string, string]> = [[labels.subtotal, t.subtotalText]];
  if (t.discountText) rows.push([labels.discount, `- ${t.discountText}`]);
  if (t.taxableText) rows.push([labels.taxable, t.taxableText]);
  for (const r of t.taxRows) rows.push([labels.tax(r), r.amountText]);
  return rows;
}

/** The amounts of those rows for measuring (an empty text where the invoice has no discount or taxable value). */
export const totalsAmounts = (t: Totals): string[] =>
  [t.subtotalText, t.discountText ? `- ${t.discountText}` : '', t.taxableText ?? '', ...t.taxRows.map((r) => r.amountText)];

/** How many rows stand above the total. */
export const totalsRowCount = (t: Totals): number => 1 + (t.discountText ? 1 : 0) + (t.taxableText ? 1 : 0) + t.taxRows.length;
