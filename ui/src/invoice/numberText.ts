// Numbers as people type them: the digits of India's scripts are digits, and grouping commas
// ("1,20,000") only group. Every field that takes a typed number reads its text through here, so
// a number typed in any script or grouping means the same number everywhere, and text that is no
// number is told apart from an empty field instead of counting as 0.

/** The zero of each of India's scripts with digits of its own; the nine digits after it follow in order. */
const ZEROS = [
  0x0966, // Devanagari
  0x09e6, // Bengali
  0x0a66, // Gurmukhi
  0x0ae6, // Gujarati
  0x0b66, // Odia
  0x0be6, // Tamil
  0x0c66, // Telugu
  0x0ce6, // Kannada
  0x0d66, // Malayalam
];

const range = (zero: number) => `\\u${zero.toString(16).padStart(4, '0')}-\\u${(zero + 9).toString(16).padStart(4, '0')}`;
const SCRIPT_DIGIT = new RegExp(`[${ZEROS.map(range).join('')}]`, 'g');

/** A regular-expression class of one digit: 0–9 or a digit of India's scripts. */
export const DIGIT_CLASS = `[0-9${ZEROS.map(range).join('')}]`;

/** Whether a character is a digit: 0–9 or a digit of one of India's scripts. */
export function isDigit(ch: string | undefined): boolean {
  if (ch === undefined || ch.length !== 1) return false;
  const code = ch.charCodeAt(0);
  return (code >= 0x30 && code <= 0x39) || ZEROS.some((z) => code >= z && code <= z + 9);
}

/** The text with every digit of India's scripts written as 0–9. */
export function latinDigits(text: string): string {
  return String(text ?? '').replace(SCRIPT_DIGIT, (d) => {
    const code = d.charCodeAt(0);
    const zero = ZEROS.find((z) => code >= z && code <= z + 9) ?? code;
    return String(code - zero);
  });
}

// A comma only groups: the integer part is plain digits, or a first group of 1–3 digits (not
// starting with 0) followed by 3-digit groups ("1,234,567") or by 2-digit groups that end in one
// of 3 digits ("1,23,456", as written in India). Any other comma ("12,5", "1,2,3", ",5") may be a
// decimal comma or a slip, so the text is no number rather than a guess. A point may lead
// (".5") or close ("12.", half typed); exponents ("1e3") are no number.
const GROUPED_WHOLE = String.raw`\d+|[1-9]\d{0,2}(?:,\d{3})+|[1-9]\d{0,2}(?:,\d{2})+,\d{3}`;
const DECIMAL = new RegExp(String.raw`^[+-]?(?:(?:${GROUPED_WHOLE})(?:\.\d*)?|\.\d+)$`);

/**
 * The decimal a typed text means, written plainly ("-1234.5", ".5", "12."): trimmed, India's
 * digits as 0–9, grouping commas dropped, and a zero without a sign ("-0" is 0, never a negative
 * figure). "" for an empty text, null for text that is no number.
 */
export function plainNumberText(text: string): string | null {
  const t = latinDigits(text).trim();
  if (t === '') return '';
  if (!DECIMAL.test(t)) return null;
  const plain = t.replace(/,/g, '');
  return /[1-9]/.test(plain) ? plain : plain.replace(/^[+-]/, '');
}

/** The number a typed text means: null for an empty text, NaN for text that is no number. */
export function readNumber(text: string): number | null {
  const t = plainNumberText(text);
  if (t === '') return null;
  return t === null ? NaN : Number(t);
}
