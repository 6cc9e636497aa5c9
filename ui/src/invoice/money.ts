// The page's copy of the invoice arithmetic (the core's result is the one stored).

export type TaxType = 'none' | 'cgst_sgst' | 'igst';

export interface LineLike {
  mode?: string;
  rate?: number;
  quantity?: number;
  amount?: number;
}

export interface Totals {
  subtotal: number;
  discount: number;
  taxable: number;
  cgst: number;
  sgst: number;
  igst: number;
  taxTotal: number;
  total: number;
}

const finite = (x: unknown, fallback = 0): number => (typeof x === 'number' && Number.isFinite(x) ? x : fallback);

/** Rupees to paise: x × 100 rounded to the nearest integer, halves upward. */
export function toPaise(rupees: number): number {
  const x = finite(rupees);
  return Math.round(x * 100);
}

export function linePaise(line: LineLike): number {
  if (line.mode === 'rate') {
    return Math.round(toPaise(finite(line.rate)) * finite(line.quantity));
  }
  return toPaise(finite(line.amount));
}

export const lineRupees = (line: LineLike): number => linePaise(line) / 100;

/** (a + b/2) / b rounded down, exact for any safe integers. */
export function divHalfUp(a: number, b: number): number {
  return Number(divHalfUpBig(BigInt(a), BigInt(b)));
}

function divHalfUpBig(a: bigint, b: bigint): bigint {
  const n = a * 2n + b;
  const d = b * 2n;
  // floor division for possibly negative numerators
  const q = n / d;
  return n % d !== 0n && (n < 0n) !== (d < 0n) ? q - 1n : q;
}

export function computeTotals(lines: readonly LineLike[], discount: number, taxType: string, rate: number): Totals {
  const subtotal = lines.reduce((sum, line) => sum + linePaise(line), 0);
  const discountPaise = Math.min(Math.max(toPaise(discount), 0), Math.max(subtotal, 0));
  const taxable = subtotal - discountPaise;
  const bp = Math.round(finite(rate) * 100);
  let cgst = 0;
  let sgst = 0;
  let igst = 0;
  // Products are taken as big integers so that large invoices stay exact.
  if (taxType === 'cgst_sgst') {
    cgst = Number(divHalfUpBig(BigInt(taxable) * BigInt(bp), 20_000n));
    sgst = cgst;
  } else if (taxType === 'igst') {
    igst = Number(divHalfUpBig(BigInt(taxable) * BigInt(bp), 10_000n));
  }
  const taxTotal = cgst + sgst + igst;
  return {
    subtotal: subtotal / 100,
    discount: discountPaise / 100,
    taxable: taxable / 100,
    cgst: cgst / 100,
    sgst: sgst / 100,
    igst: igst / 100,
    taxTotal: taxTotal / 100,
    total: (taxable + taxTotal) / 100,
  };
}

const amountFormat = new Intl.NumberFormat('en-IN', { minimumFractionDigits: 2, maximumFractionDigits: 2 });

export function formatAmount(x: number): string {
  return Number.isFinite(x) ? amountFormat.format(x) : '0.00';
}
