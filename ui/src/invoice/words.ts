// Amount in words in the Indian numbering system (lakh, crore).

const UNITS_WORDS = ['', 'One', 'Two', 'Three', 'Four', 'Five', 'Six', 'Seven', 'Eight', 'Nine', 'Ten', 'Eleven',
  'Twelve', 'Thirteen', 'Fourteen', 'Fifteen', 'Sixteen', 'Seventeen', 'Eighteen', 'Nineteen'];
const TENS_WORDS = ['', '', 'Twenty', 'Thirty', 'Forty', 'Fifty', 'Sixty', 'Seventy', 'Eighty', 'Ninety'];

export function twoDigitWords(n: number): string {
  if (n < 20) return UNITS_WORDS[n];
  const tens = TENS_WORDS[Math.floor(n / 10)];
  return n % 10 ? `${tens} ${UNITS_WORDS[n % 10]}` : tens;
}

export function rupeesInWords(value: bigint): string {
  if (value === 0n) return 'Zero';
  const parts: string[] = [];
  let n = value;
  if (n >= 10_000_000n) {
    parts.push(`${rupeesInWords(n / 10_000_000n)} Crore`);
    n %= 10_000_000n;
  }
  if (n >= 100_000n) parts.push(`${twoDigitWords(Number(n / 100_000n))} Lakh`);
  let c = Number(n % 100_000n);
  if (c >= 1000) parts.push(`${twoDigitWords(Math.floor(c / 1000))} Thousand`);
  c %= 1000;
  if (c !== 0) {
    if (c >= 100) {
      parts.push(`${UNITS_WORDS[Math.floor(c / 100)]} Hundred` + (c % 100 ? ` ${twoDigitWords(c % 100)}` : ''));
    } else parts.push(twoDigitWords(c));
  }
  return parts.join(' ');
}

/** Words of a rupee amount, e.g. 1234.5 → "Indian Rupees One Thousand Two Hundred Thirty Four and Fifty Paise Only". */
export function amountInWords(rupees: number, prefix = 'Indian Rupees'): string {
  const x = Number.isFinite(rupees) ? Math.abs(rupees) : 0;
  let whole = Math.floor(x);
  let paise = Math.round((x - whole) * 100);
  if (paise >= 100) {
    whole += 1;
    paise -= 100;
  }
  const words = rupeesInWords(BigInt(whole)) + (paise > 0 ? ` and ${twoDigitWords(paise)} Paise` : '') + ' Only';
  return prefix ? `${prefix} ${words}` : words;
}

/** Words of an exact paise amount (as the core spells it). */
export function paiseInWords(paise: bigint): string {
  const abs = paise < 0n ? -paise : paise;
  const p = Number(abs % 100n);
  return `Indian Rupees ${rupeesInWords(abs / 100n)}${p ? ` and ${twoDigitWords(p)} Paise` : ''} Only`;
}
