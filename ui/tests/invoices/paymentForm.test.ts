import { describe, expect, it } from 'vitest';
import { checkPayment, initialPaymentFields } from '../../src/screens/invoices/paymentForm';

const BALANCE = 100000; // ₹1,000.00

describe('payment dialog checks', () => {
  it.each([
    ['1,000', '', 100000, {}],
    ['1000.00', '', 100000, {}],
    ['', '100', 0, {}],
    ['600', '400', 60000, {}],
    ['10.555', '', null, { amount: 'Enter an amount like 1250.50' }],
    ['600', '400.01', 60000, { amount: 'Amount plus TDS is more than the balance of ₹1,000.00' }],
    ['0', '', 0, { amount: 'Enter an amount received or TDS deducted' }],
    ['5', 'x', 500, { tds: 'Enter an amount like 125.00' }],
    ['abc', 'x', null, { amount: 'Enter an amount like 1250.50', tds: 'Enter an amount like 125.00' }],
  ])('amount %j with TDS %j', (amount, tds, paise, errors) => {
    const check = checkPayment({ paidOn: '2026-04-01', amount, tds }, BALANCE);
    expect(check.amountPaise).toBe(paise);
    expect(check.errors).toEqual(errors);
    expect(check.ok).toBe(Object.keys(errors).length === 0);
  });

  it.each(['', '1-4-2026', '2026-04-1'])('asks for a date instead of %j', (paidOn) => {
    expect(checkPayment({ paidOn, amount: '1', tds: '' }, BALANCE).errors).toEqual({ paidOn: 'Enter a date' });
  });

  it('starts with the balance and today in India', () => {
    expect(initialPaymentFields(BALANCE, new Date('2026-03-31T23:00:00Z'))).toEqual({
      paidOn: '2026-04-01', amount: '1000.00', tds: '', mode: 'bank_transfer', reference: '', notes: '',
    });
    expect(initialPaymentFields(-5).amount).toBe('0.00');
  });
});
