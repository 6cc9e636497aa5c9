// A searchable choice of one entry of a list that is read again from time to time (saved clients,
// the lists of an ERPNext site). Only the user picks, and every pick of the user counts:
// - the toolkit's combo box reports a change when it is handed another chosen object and writes
//   that object's text into its field, which a list read again would do to a search being typed
//   and, through the pick handler, to whatever the pick fills in;
// - it reports nothing when the entry already chosen is picked again (to have its values back);
// - Enter on a search that matched nothing drops its choice as if the user had cleared it;
// - it highlights the entry a search finds only once the typing has been drawn, by its place in
//   the list drawn before (a list its owner narrows to the search comes a step later), so a key
//   pressed at once, or on a list not yet narrowed, finds no entry or another one.
// This picker reads the combo box's own steps (comboPick) with what the user did, tells picks and
// clears apart from the rest, keeps the typed text, and on leaving shows the chosen entry again.
// Enter or Tab on a search typed picks the first entry the search lists, as the picker reads the
// list itself when the key comes, unless the user moved the highlight since; the picker highlights
// that entry once the list is drawn. A search that is an entry's whole name lists that entry first.
// A picker whose picks are acted on rather than kept (a line added from a preset) starts afresh
// after each pick: its combo box is drawn anew, empty (the toolkit keeps the entry chosen and its
// text, and takes its own text a render late), and the new field takes the focus the old one had
// at once, so keys typed next land in it and Tab goes on from it.

import { ComboBox, type ComboBoxProps } from '@carbon/react';
import { useCombobox, type UseComboboxActions, type UseComboboxStateChange } from 'downshift';
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { comboPick, type ComboStep } from './comboPick';
import { heldChoice } from './heldChoice';
import { wholeNameFirst } from './wholeName';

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
  /** The entries a search typed into the field lists, in the order shown, read from the whole list. */
  searchItems: (search: string) => readonly T[];
  itemToString: (item: T | null) => string;
  /** An entry's name, when its text shows more: a search that is all of either lists the entry first. */
  nameOf?: (item: T) => string;
  /** An entry the user picked (the one already chosen too), or null when the user cleared the field. */
  onPick: (item: T | null) => void;
  /** The text in the field, as it changes. */
  onInputChange?: (text: string) => void;
  /** Each pick is acted on, not kept (`selectedItem` stays null): the field empties for the next. */
  emptyAfterPick?: boolean;
}

const { ItemClick, InputKeyDownEnter, InputBlur, FunctionSelectItem } = useCombobox.stateChangeTypes;
/** Keys that move the combo box's highlight. */
const MOVES = new Set(['ArrowDown', 'ArrowUp', 'PageDown', 'PageUp', 'Home', 'End']);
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

export function ListPicker<T>({
  selectedItem, itemKey, searchItems, itemToString, nameOf, onPick, onInputChange, emptyAfterPick = false, items, ...rest
}: ListPickerProps<T>) {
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
  // Whether the user moved the highlight since typing last.
  const moved = useRef(false);
  const gesture = useRef<Gesture>({ highlighted: false, search: null });
  // Whether the user emptied the field before the focus left it.
  const emptied = useRef(false);
  // The change the combo box reports right after a step read below: told with the step already.
  const echo = useRef<{ item: T | null } | null>(null);
  // Whether a pick was told since the focus last left the picker, and how often it left.
  const told = useRef(false);
  const [left, setLeft] = useState(0);
  // How many picks were acted on (emptyAfterPick): each draws the combo box anew; and whether its
  // field had the focus at the last one.
  const [actedOn, setActedOn] = useState(0);
  const hadFocus = useRef(false);

  const namesOf = (item: T) => (nameOf ? [itemToString(item), nameOf(item)] : [itemToString(item)]);
  /** The entries `text` lists, an entry it names whole first. */
  const searched = (text: string) => wholeNameFirst([...searchItems(text)], text, namesOf);
  // The list drawn while a search is typed (the field shows what was typed): an entry it names whole first.
  const searchShown = typing.current !== null && typed === typing.current ? typing.current : null;
  const listed = useMemo(
    () => (searchShown === null ? items : wholeNameFirst(items, searchShown, namesOf)),
    // An entry's names are read as the list or the search changes.
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [items, searchShown],
  );

  const pick = (item: T | null) => {
    told.current = true;
    typing.current = null;
    onPick(item);
    if (item === null || !emptyAfterPick) return;
    hadFocus.current = document.activeElement === input.current;
    setTyped('');
    onInputChange?.('');
    setActedOn((n) => n + 1);
  };
  // The search the field shows: the text typed, unless the combo box has written over it since (Escape).
  const search = () => (typing.current !== null && input.current?.value === typing.current ? typing.current : null);
  const readGesture = (keyed: boolean) => {
    const el = input.current;
    gesture.current = keyed
      ? { highlighted: el?.getAttribute('aria-expanded') === 'true' && Boolean(el.getAttribute('aria-activedescendant')), search: search() }
      : { highlighted: false, search: null };
  };
  // The search Enter or Tab picks from (null: the combo box's own step decides): one typed and not
  // since walked by the highlight.
  const searchToPick = () => {
    const text = search();
    return text !== null && text.trim() !== '' && !moved.current ? text : null;
  };
  /** Enter or Tab on a search: its first entry is picked, or, when it lists none, nothing. */
  const pickSearched = (text: string) => {
    const first = searched(text)[0];
    actions.current?.closeMenu();
    if (first === undefined) return;
    pick(first);
    if (!emptyAfterPick) actions.current?.setInputValue(itemToString(first));
  };

  // While a search is typed, the entry it lists first is the one highlighted, once the list is
  // drawn: the combo box's own highlight is found on the list drawn before.
  useLayoutEffect(() => {
    const el = input.current;
    const text = searchToPick();
    if (!el || text === null || document.activeElement !== el || el.getAttribute('aria-expanded') !== 'true') return;
    const first = searched(text)[0];
    const drawn = rest.shouldFilterItem ? listed.filter((item) => rest.shouldFilterItem?.({ item, itemToString, inputValue: el.value })) : listed;
    const want = first === undefined ? -1 : drawn.findIndex((item) => itemKey(item) === itemKey(first));
    const menu = document.getElementById(el.getAttribute('aria-controls') ?? '');
    const options = menu ? Array.from(menu.querySelectorAll('[role="option"]')) : [];
    const active = el.getAttribute('aria-activedescendant');
    const now = active ? options.findIndex((o) => o.id === active) : -1;
    if (now !== want) actions.current?.setHighlightedIndex(want);
  });

  // The field drawn anew after a pick acted on takes the focus before another key comes.
  useLayoutEffect(() => {
    if (!hadFocus.current) return;
    hadFocus.current = false;
    input.current?.focus();
  }, [actedOn]);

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
        if (e.target !== input.current) return;
        if (MOVES.has(e.key)) moved.current = true;
        if (e.key !== 'Enter' && e.key !== 'Tab') return;
        const text = searchToPick();
        if (text !== null) {
          // The combo box's step would read a highlight or a list not yet drawn for the search.
          if (e.key === 'Enter') {
            e.preventDefault();
            (e.nativeEvent as KeyboardEvent & { preventDownshiftDefault?: boolean }).preventDownshiftDefault = true;
          }
          pickSearched(text);
        } else if (e.key === 'Enter') readGesture(true);
      }}
      onInputCapture={(e) => {
        if (e.target !== input.current) return;
        typing.current = input.current.value;
        moved.current = false;
      }}
      // Read as the leave bubbles up, after the combo box has taken it (it drops its choice when its
      // field is empty): the chosen entry shown again is written after that, not under it.
      onBlur={(e) => {
        // Leaving by Tab takes the highlighted entry; a click elsewhere or another window takes none.
        if (e.target === input.current) readGesture(pressed.current === 'Tab');
        pressed.current = null;
        if (e.relatedTarget instanceof Node && e.currentTarget.contains(e.relatedTarget)) return;
        emptied.current = typing.current === '';
        typing.current = null;
        moved.current = false;
        told.current = false;
        setLeft((n) => n + 1);
      }}
    >
      <ComboBox<T>
        key={actedOn}
        {...rest}
        ref={input}
        items={listed}
        itemToString={itemToString}
        selectedItem={shown}
        downshiftActions={actions}
        downshiftProps={{
          itemToKey: (item: T | null | undefined) => (item === null || item === undefined ? null : itemKey(item)),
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
