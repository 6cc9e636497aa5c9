// Money, dates and rates as documents print them.

function groupIndian(digits: string): string {
  if (digits.length <= 3) return digits;
  const last3 = digits.slice(-3);
  let rest = digits.slice(0, -3);
  const groups: string[] = [];
  while (rest.length > 2) {
    groups.unshift(rest.slice(-2));
    rest = rest.slice(0, -2);
  }
  if (rest) groups.unshift(rest);
  return `${groups.join(',')},${last3}`;
}

export function formatPaise(paise: number, symbol = true): string {
  const p = Math.round(Number.isFinite(paise) ? paise : 0);
  const abs = Math.abs(p);
  const rupees = groupIndian(String(Math.floor(abs / 100)));
  const text = `${rupees}.${String(abs % 100).padStart(2, '0')}`;
  return `${p < 0 ? '-' : ''}${symbol ? '₹' : ''}${text}`;
}

/** Stored decimal rupees to paise: × 100, halves upward. */
export const rupeesToPaise = (rupees: number): number => (Number.isFinite(rupees) ? Math.round(rupees * 100) : 0);

export const formatRupees = (rupees: number, symbol = true): string => formatPaise(rupeesToPaise(rupees), symbol);

const MONTHS = ['Jan', 'Feb', 'Mar', 'Apr', 'May', 'Jun', 'Jul', 'Aug', 'Sept', 'Oct', 'Nov', 'Dec'];

export function formatDocDate(text: string | null | undefined): string {
  const t = String(text ?? '');
  if (t === '') return '';
  const m = /^(\d{4})-(\d{2})-(\d{2})/.exec(t);
  if (!m) return t;
  const y = Number(m[1]);
  const mo = Number(m[2]);
  const d = Number(m[3]);
  if (mo < 1 || mo > 12) return t;
  const days = new Date(Date.UTC(y, mo, 0)).getUTCDate();
  if (d < 1 || d > days) return t;
  return `${m[3]} ${MONTHS[mo - 1]} ${m[1]}`;
}

export function rateText(rate: number): string {
  const r = Math.round((Number.isFinite(rate) ? rate : 0) * 100) / 100;
  return `${String(r)}%`;
}

/**
 * Whether a text holds an amount as documents print it ("₹1,200.00", "- ₹50.00",
 * "₹1,200.00/hr"): such a text is drawn whole, never cut.
 */
export const isMoneyText = (text: string): boolean => /₹\s*-?\d|^[-\s]*\d[\d,]*\.\d\d$/.test(text.trim());
