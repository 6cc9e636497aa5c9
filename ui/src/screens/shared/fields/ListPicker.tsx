// A searchable choice of one entry of a list that is read again from time to time (saved clients,
// the lists of an ERPNext site). Only the user picks: the toolkit's combo box also reports a
// change when it is handed another chosen object and writes that object's text into its field,
// which a list read again would do to a search being typed and, through the pick handler, to
// whatever the pick fills in. This picker tells the user's picks apart and keeps the typed text.

import { ComboBox, type ComboBoxProps } from '@carbon/react';
import { useRef, useState } from 'react';
import { heldChoice } from './heldChoice';

export interface ListPickerProps<T>
  extends Omit<ComboBoxProps<T>, 'selectedItem' | 'initialSelectedItem' | 'onChange' | 'onInputChange' | 'itemToString' | 'id'> {
  id: string;
  items: T[];
  /** The chosen entry as the list read now holds it (null: none). */
  selectedItem: T | null;
  /** What makes an entry the same entry in another read of the list. */
  itemKey: (item: T) => unknown;
  itemToString: (item: T | null) => string;
  /** An entry the user picked, or null when the user cleared the field. */
  onPick: (item: T | null) => void;
  /** The text in the field, as it changes. */
  onInputChange?: (text: string) => void;
}

export function ListPicker<T>({ selectedItem, itemKey, itemToString, onPick, onInputChange, ...rest }: ListPickerProps<T>) {
  const [typed, setTyped] = useState(() => itemToString(selectedItem));
  const shownRef = useRef<T | null>(selectedItem);
  const shown = heldChoice({ shown: shownRef.current, next: selectedItem, typed, keyOf: itemKey, textOf: (item) => itemToString(item) });
  shownRef.current = shown;
  return (
    <ComboBox<T>
      {...rest}
      itemToString={itemToString}
      selectedItem={shown}
      onInputChange={(text: string) => {
        setTyped(text);
        onInputChange?.(text);
      }}
      onChange={({ selectedItem: item }) => {
        // The combo box reports the chosen object it was handed as a change of its own: no pick.
        // A pick is always another entry than the one shown.
        if (item === shown || item === undefined) return;
        onPick(item);
      }}
    />
  );
}
