// Searches and names compare as a person reads them. A letter with an accent may be stored as one
// character or as the letter and a combining mark ("é", or "e" and U+0301: a name pasted from
// another program, typed on another keyboard), and both look the same; so do names in another
// letter case, and a search with a space typed before or after it. Every list search and picker
// compares texts in the one form made here.

/** `text` as searches compare it: trimmed, its accents in one form (NFC), in lower case. */
export const searchForm = (text: string): string => text.trim().toLowerCase().normalize('NFC');

/**
 * The search text of each entry of a list, made once per entry rather than per keystroke: the
 * search forms of its texts joined by line feeds, so that a match never spans two of them.
 */
export function searchTexts<T extends object>(textsOf: (item: T) => readonly string[]): (item: T) => string {
  const made = new WeakMap<T, string>();
  return (item) => {
    let text = made.get(item);
    if (text === undefined) {
      text = textsOf(item).map(searchForm).join('\n');
      made.set(item, text);
    }
    return text;
  };
}

/** The entries one of whose texts holds `search` (every entry for a blank one), letter case and accents' form aside. */
export function entriesHolding<T extends object>(list: readonly T[], search: string, textOf: (item: T) => string): T[] {
  const needle = searchForm(search);
  return needle === '' ? [...list] : list.filter((item) => textOf(item).includes(needle));
}
