// What a step of the toolkit's combo box means for the value a list picker holds: a pick of an
// entry, a clear, or nothing.
//
// The combo box reports a change only when the chosen object changes, so picking the entry already
// chosen (to have its values again) tells nothing; and Enter on a search that matched nothing
// clears its choice as if the user had cleared it. What the user did (Enter, Tab, an entry
// highlighted then, the text typed) and what the step left chosen tell the picks apart.

import { searchForm } from '../list/searchForm';

/** A step of the combo box that may choose: a click on an entry, Enter, leaving the field, or a
 * choice the combo box makes itself on an emptied field (Enter, or leaving it). */
export type ComboStep = 'click' | 'enter' | 'leave' | 'select' | 'other';

export interface ComboStepRead<T> {
  step: ComboStep;
  /** The combo box's chosen entry after the step; undefined when the step left it as it was (the
   * same entry in another read of the list is the entry left chosen too). */
  next: T | null | undefined;
  /** The entry the picker shows as chosen (null: none). */
  shown: T | null;
  /** The entries as the list read now holds them. */
  listed: readonly T[];
  keyOf: (item: T) => unknown;
  textOf: (item: T) => string;
  /** Whether the field showed an entry highlighted when Enter was pressed or Tab left it. */
  highlighted: boolean;
  /** The text typed since the field took the focus (null: none), when Enter was pressed or Tab left it. */
  search: string | null;
}

/** A pick (null: the choice cleared), or null when the step chose nothing. */
export type ComboPick<T> = { picked: T | null } | null;

export function comboPick<T>({ step, next, shown, listed, keyOf, textOf, highlighted, search }: ComboStepRead<T>): ComboPick<T> {
  // An entry is the same entry by its key: a list read again holds another object for the entry
  // chosen, which the combo box takes for another choice.
  const kept = next === undefined || (next !== null && shown !== null && keyOf(next) === keyOf(shown));
  if (!kept && next !== null) return step === 'other' ? null : { picked: next };
  if (shown === null) return null;
  // The step left the chosen entry chosen. The combo box took it again where it was highlighted:
  // shown so, or found by the search typed (the combo box highlights the first entry whose text
  // holds the search only once the typing has been drawn, so a key pressed at once may find the
  // field not yet showing it).
  const searched = search !== null && searchForm(search) !== '';
  const onChosen = highlighted || (searched && searchForm(textOf(shown)).includes(searchForm(search)));
  const key = keyOf(shown);
  const again: ComboPick<T> = { picked: listed.find((item) => keyOf(item) === key) ?? shown };
  switch (step) {
    case 'click':
      return kept ? again : null;
    case 'enter':
      // Nothing highlighted and nothing matched: the combo box drops its choice (next null), yet none was made.
      return kept && onChosen ? again : null;
    case 'leave':
      // Not where the field was merely passed through with its entry highlighted: a search led to it.
      return kept && searched && onChosen ? again : null;
    case 'select':
      // The combo box's own choice on an emptied field: none (a clear), or the entry highlighted.
      return next === null ? { picked: null } : onChosen ? again : null;
    default:
      return null;
  }
}
