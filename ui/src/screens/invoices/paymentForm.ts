// The payment dialog's fields, their starting values and their checks.
import { formatRupeePaise, paiseEditText, parseAmountPaise, todayIst } from '../../invoice/helpers';
import type { NumberRange } from '../shared/fields/numberRange';

export interface PaymentFields {
  paidOn: string;
  amount: string;
  tds: string;
  mode: string;
  reference: string;
  notes: string;
}

export const initialPaymentFields = (balancePaise: number, now: Date = new Date()): PaymentFields => ({
  paidOn: todayIst(now),
  amount: paiseEditText(balancePaise),
  tds: '',
  mode: 'bank_transfer',
  reference: '',
  notes: '',
});

/** The rupees the amount and the TDS field each take: none below 0, none above the balance. */
export const paymentRange = (balancePaise: number): NumberRange => ({ min: 0, max: Math.max(0, balancePaise) / 100 });

export interface PaymentCheck {
  amountPaise: number | null;
  tdsPaise: number | null;
  errors: { paidOn?: string; amount?: string; tds?: string };
  ok: boolean;
}

export function checkPayment(fields: Pick<PaymentFields, 'paidOn' | 'amount' | 'tds'>, balancePaise: number): PaymentCheck {
  const amountPaise = parseAmountPaise(fields.amount);
  const tdsPaise = parseAmountPaise(fields.tds);
  const errors: PaymentCheck['errors'] = {};
  if (amountPaise === null) errors.amount = 'Enter an amount like 1250.50';
  if (tdsPaise === null) errors.tds = 'Enter an amount like 125.00';
  if (amountPaise !== null && tdsPaise !== null) {
    if (amountPaise + tdsPaise > balancePaise) {
      errors.amount = `Amount plus TDS is more than the balance of ${formatRupeePaise(balancePaise)}`;
    } else if (amountPaise === 0 && tdsPaise === 0) {
      errors.amount = 'Enter an amount received or TDS deducted';
    }
  }
  if (!/^\d{4}-\d{2}-\d{2}$/.test(fields.paidOn)) errors.paidOn = 'Enter a date';
  return { amountPaise, tdsPaise, errors, ok: Object.keys(errors).length === 0 };
}
