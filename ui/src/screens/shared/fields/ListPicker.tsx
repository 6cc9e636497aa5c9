// A searchable choice of one entry of a list that is read again from time to time (saved clients,
// the lists of an ERPNext site). Only the user picks, and every pick of the user counts:
// - the toolkit's combo box reports a change when it is handed another chosen object and writes
//   that object's text into its field, which a list read again would do to a search being typed
//   and, through the pick handler, to whatever the pick fills in;
// - it reports nothing when the entry already chosen is picked again (to have its values back);
// - Enter on a search that matched nothing drops its choice as if the user had cleared it.
// This picker reads the combo box's own steps (comboPick) with what the user did, tells picks and
// clears apart from the rest, keeps the typed text, and on leaving shows the chosen entry again.

import { ComboBox, type ComboBoxProps } from '@carbon/react';
import { useCombobox, type UseComboboxActions, type UseComboboxStateChange } from 'downshift';
import { useEffect, useRef, useState } from 'react';
import { comboPick, type ComboStep } from './comboPick';
import { heldChoice } from './heldChoice';

export interface ListPickerProps<T>
  extends Omit<
    ComboBoxProps<T>,
    'selectedItem' | 'initialSelectedItem' | 'onChange' | 'onInputChange' | 'itemToString' | 'id' | 'downshiftProps' | 'downshiftActions'
  > {
  id: string;
  items: T[];
  /** The chosen entry as the list read now holds it (null: none). */
  selectedItem: T | null;
  /** What makes an entry the same entry in another read of the list. */
  itemKey: (item: T) => unknown;
  itemToString: (item: T | null) => string;
  /** An entry the user picked (the one already chosen too), or null when the user cleared the field. */
  onPick: (item: T | null) => void;
  /** The text in the field, as it changes. */
  onInputChange?: (text: string) => void;
}

const { ItemClick, InputKeyDownEnter, InputBlur, FunctionSelectItem } = useCombobox.stateChangeTypes;
const STEPS = new Map<unknown, ComboStep>([
  [ItemClick, 'click'],
  [InputKeyDownEnter, 'enter'],
  [InputBlur, 'leave'],
  [FunctionSelectItem, 'select'],
]);

/** What the user did last in the field (Enter, or Tab out of it): read by the step it causes. */
interface Gesture {
  /** The field showed an entry highlighted. */
  highlighted: boolean;
  /** The text typed since the field took the focus (null: none). */
  search: string | null;
}

export function ListPicker<T>({ selectedItem, itemKey, itemToString, onPick, onInputChange, items, ...rest }: ListPickerProps<T>) {
  const [typed, setTyped] = useState(() => itemToString(selectedItem));
  const shownRef = useRef<T | null>(selectedItem);
  const shown = heldChoice({ shown: shownRef.current, next: selectedItem, typed, keyOf: itemKey, textOf: (item) => itemToString(item) });
  shownRef.current = shown;
  const itemsRef = useRef(items);
  itemsRef.current = items;

  const input = useRef<HTMLInputElement>(null);
  const actions = useRef<UseComboboxActions<T> | undefined>(undefined);
  // The text last typed since the field took the focus (null: nothing typed), and the last key.
  const typing = useRef<string | null>(null);
  const pressed = useRef<string | null>(null);
  const gesture = useRef<Gesture>({ highlighted: false, search: null });
  // Whether the user emptied the field before the focus left it.
  const emptied = useRef(false);
  // The change the combo box reports right after a step read below: told with the step already.
  const echo = useRef<{ item: T | null } | null>(null);
  // Whether a pick was told since the focus last left the picker, and how often it left.
  const told = useRef(false);
  const [left, setLeft] = useState(0);

  const pick = (item: T | null) => {
    told.current = true;
    typing.current = null;
    onPick(item);
  };
  const readGesture = (keyed: boolean) => {
    const el = input.current;
    gesture.current = keyed
      ? { highlighted: el?.getAttribute('aria-expanded') === 'true' && Boolean(el.getAttribute('aria-activedescendant')), search: typing.current }
      : { highlighted: false, search: null };
  };

  // The focus has left the picker and the combo box chose nothing: its field shows the chosen entry
  // again (after Enter on a search that matched nothing, or Escape), or, emptied by the user, clears it.
  useEffect(() => {
    const el = input.current;
    if (left === 0 || told.current || !el || document.activeElement === el) return;
    const chosen = itemToString(shownRef.current);
    if (el.value === chosen) return;
    if (el.value === '' && emptied.current) pick(null);
    else actions.current?.setInputValue(chosen);
    // Only a leave asks for this; the values it reads are the latest.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [left]);

  return (
    <div
      onPointerDownCapture={() => (echo.current = null)}
      onKeyDownCapture={(e) => {
        echo.current = null;
        pressed.current = e.key;
        if (e.key === 'Enter' && e.target === input.current) readGesture(true);
      }}
      onInputCapture={(e) => {
        if (e.target === input.current) typing.current = input.current.value;
      }}
      onBlurCapture={(e) => {
        // Leaving by Tab takes the highlighted entry; a click elsewhere or another window takes none.
        if (e.target === input.current) readGesture(pressed.current === 'Tab');
        pressed.current = null;
        if (e.relatedTarget instanceof Node && e.currentTarget.contains(e.relatedTarget)) return;
        emptied.current = typing.current === '';
        typing.current = null;
        told.current = false;
        setLeft((n) => n + 1);
      }}
    >
      <ComboBox<T>
        {...rest}
        ref={input}
        items={items}
        itemToString={itemToString}
        selectedItem={shown}
        downshiftActions={actions}
        downshiftProps={{
          onStateChange: ({ type, selectedItem: next }: UseComboboxStateChange<T>) => {
            const step = STEPS.get(type) ?? 'other';
            if (step !== 'other' && next !== undefined) echo.current = { item: next };
            const choice = comboPick({
              step, next, shown: shownRef.current, listed: itemsRef.current, keyOf: itemKey, textOf: itemToString, ...gesture.current,
            });
            if (choice) pick(choice.picked);
          },
        }}
        onInputChange={(text: string) => {
          setTyped(text);
          onInputChange?.(text);
        }}
        onChange={({ selectedItem: item }) => {
          const echoed = echo.current;
          echo.current = null;
          if (echoed && echoed.item === item) return;
          // Not a step of the combo box: its clear button, or the chosen object it was handed.
          if (item === null && shownRef.current !== null) pick(null);
        }}
      />
    </div>
  );
}
