declare module 'unicode-properties' {
  /** The Unicode script name of a code point, e.g. "Latin", "Devanagari", "Common". */
  export function getScript(codePoint: number): string;
}
