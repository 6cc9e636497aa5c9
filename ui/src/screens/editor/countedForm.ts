// The form as the screen counts it in the figures it shows (each line's amount, the total, the
// preview): only what could be issued. An entry refused at its field (a negative or too large
// amount, rate, discount or tax rate, a quantity that is no number) counts as its empty field
// would, 0, so no figure on screen comes from a refused entry or from part of one. The fields
// themselves keep the entries as typed.

import { formatAmount, lineRupees } from '../../invoice/money';
import type { FormLine, InvoiceForm } from '../../invoice/types';
import { LINE_MONEY_RANGE, MONEY_RANGE, TAX_RATE_RANGE, numberRangeError, type NumberRange } from '../shared/fields/numberRange';

const counted = (value: number, range: NumberRange): number => (numberRangeError(value, range) === null ? value : 0);

/** A line as it counts; `quantityRefused` when its quantity field refuses its entry. */
export function countedLine(line: FormLine, quantityRefused: boolean): FormLine {
  if (line.mode === 'rate') {
    const rate = counted(line.rate, LINE_MONEY_RANGE);
    const quantity = quantityRefused ? 0 : line.quantity;
    return rate === line.rate && quantity === line.quantity ? line : { ...line, rate, quantity };
  }
  const amount = counted(line.amount, LINE_MONEY_RANGE);
  return amount === line.amount ? line : { ...line, amount };
}

/** The form as it counts; `quantityRefused(i)` when line i's quantity field refuses its entry. */
export function countedForm(form: InvoiceForm, quantityRefused: (index: number) => boolean): InvoiceForm {
  return {
    ...form,
    items: form.items.map((line, i) => countedLine(line, quantityRefused(i))),
    discount: counted(form.discount, MONEY_RANGE),
    taxRate: counted(form.taxRate, TAX_RATE_RANGE),
  };
}

/** The amount a line shows beside its fields. */
export const lineFigureText = (line: FormLine, quantityRefused: boolean): string =>
  `₹${formatAmount(lineRupees(countedLine(line, quantityRefused)))}`;
