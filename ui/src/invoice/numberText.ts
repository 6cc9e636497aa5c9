// Numbers as people type them: the digits of India's scripts are digits, and grouping commas
// ("1,20,000") only group. Every number field reads its text through here, so a number typed in
// any script means the same number everywhere, and text that is no number is told apart from an
// empty field instead of counting as 0.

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

const SCRIPT_DIGIT = new RegExp(`[${ZEROS.map((z) => `\\u${z.toString(16).padStart(4, '0')}-\\u${(z + 9).toString(16).padStart(4, '0')}`).join('')}]`, 'g');

/** The text with every digit of India's scripts written as 0–9. */
export function latinDigits(text: string): string {
  return String(text ?? '').replace(SCRIPT_DIGIT, (d) => {
    const code = d.charCodeAt(0);
    const zero = ZEROS.find((z) => code >= z && code <= z + 9) ?? code;
    return String(code - zero);
  });
}

/**
 * The text as it is to be read as a number: trimmed, India's digits written as 0–9, commas
 * between digits dropped.
 */
export const numberText = (text: string): string => latinDigits(text).trim().replace(/(\d),(?=\d)/g, '$1');

const DECIMAL = /^[+-]?(\d+\.?\d*|\.\d+)(e[+-]?\d+)?$/i;

/** The number a typed text means: null for an empty text, NaN for text that is no decimal number. */
export function readNumber(text: string): number | null {
  const t = numberText(text);
  if (t === '') return null;
  return DECIMAL.test(t) ? Number(t) : NaN;
}
