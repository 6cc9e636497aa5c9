// What a step of the toolkit's combo box means for the value a list picker holds: a pick of an
// entry, a clear, or nothing.
//
// The combo box reports a change only when the chosen object changes, so picking the entry already
// chosen (to have its values again) tells nothing; and Enter on a search that matched nothing
// clears its choice as if the user had cleared it. What the user did (the key, the field left, an
// entry highlighted then, text typed) and what the step left chosen tell the picks apart.

/** A step of the combo box that may choose: a click on an entry, Enter, leaving the field, or a
 * choice the combo box makes itself on an emptied field (Enter, or leaving it). */
export type ComboStep = 'click' | 'enter' | 'leave' | 'select' | 'other';

export interface ComboStepRead<T> {
  step: ComboStep;
  /** The combo box's chosen entry after the step; undefined when the step left it as it was. */
  next: T | null | undefined;
  /** The entry the picker shows as chosen (null: none). */
  shown: T | null;
  /** The entries as the list read now holds them. */
  listed: readonly T[];
  keyOf: (item: T) => unknown;
  /** Whether an entry was highlighted when the key was pressed or the field was left. */
  highlighted: boolean;
  /** Whether the user typed in the field since it took the focus. */
  searched: boolean;
}

/** A pick (null: the choice cleared), or null when the step chose nothing. */
export type ComboPick<T> = { picked: T | null } | null;

export function comboPick<T>({ step, next, shown, listed, keyOf, highlighted, searched }: ComboStepRead<T>): ComboPick<T> {
  // The step took the entry chosen before: the same entry picked again, as the list holds it now.
  const again = (): ComboPick<T> => {
    if (shown === null) return null;
    const key = keyOf(shown);
    return { picked: listed.find((item) => keyOf(item) === key) ?? shown };
  };
  switch (step) {
    case 'click':
      return next ? { picked: next } : again();
    case 'enter':
      // Nothing highlighted and nothing matched: the combo box drops its choice, yet none was made.
      if (next === null) return null;
      return next ? { picked: next } : highlighted ? again() : null;
    case 'leave':
      // Leaving takes the highlighted entry; the one already chosen only where a search led to it,
      // not where the field was merely passed through with its entry highlighted.
      if (next) return { picked: next };
      return highlighted && searched ? again() : null;
    case 'select':
      if (next === null) return shown === null ? null : { picked: null };
      return next ? { picked: next } : highlighted ? again() : null;
    default:
      return null;
  }
}
