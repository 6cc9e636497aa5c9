// Which object a list picker hands its combo box as the chosen entry when the list is read again.
//
// The toolkit's combo box writes the chosen entry's text into its field whenever it is handed
// another object as the chosen one, and reports that as a change. A list read again hands it new
// objects for the same entries, so the picker keeps the one it showed while that is the same entry
// with the same values, or while the user is typing a search into the field (the field holds
// neither entry's text): what is typed stays. Otherwise the fresh read is shown, and a renamed
// entry's text refreshes.

export interface ChoiceRead<T> {
  /** The entry the combo box was handed last (null: none). */
  shown: T | null;
  /** The chosen entry as the list read now holds it (null: none). */
  next: T | null;
  /** The text in the field. */
  typed: string;
  /** What makes an entry the same entry in another read (a record's id, an option's name). */
  keyOf: (item: T) => unknown;
  /** The entry's text in the field. */
  textOf: (item: T) => string;
}

export function heldChoice<T>({ shown, next, typed, keyOf, textOf }: ChoiceRead<T>): T | null {
  if (shown === null || next === null || keyOf(shown) !== keyOf(next)) return next;
  const searching = typed !== textOf(shown) && typed !== textOf(next);
  return searching || sameValues(shown, next) ? shown : next;
}

/** Whether two reads of an entry hold the same values. */
const sameValues = (a: unknown, b: unknown): boolean => a === b || JSON.stringify(a) === JSON.stringify(b);
