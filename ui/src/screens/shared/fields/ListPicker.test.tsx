// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { useRef, useState } from 'react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { fillJsdomGaps } from '../../../app/testing/jsdomGaps';
import { ListPicker } from './ListPicker';

fillJsdomGaps();
afterEach(cleanup);

interface Entry {
  id: number;
  name: string;
  address: string;
}

const entries = (first: string, address = 'MG Road'): Entry[] => [
  { id: 1, name: first, address },
  { id: 2, name: 'Sahyadri', address: 'Pune' },
];

describe('a list picker whose list is read again', () => {
  const picker = (list: Entry[], onPick: (e: Entry | null) => void) => (
    <ListPicker<Entry>
      id="client"
      titleText="Client"
      items={list}
      itemKey={(e) => e.id}
      searchItems={(text) => list.filter((e) => e.name.toLowerCase().includes(text.toLowerCase()))}
      itemToString={(e) => e?.name ?? ''}
      selectedItem={list[0]}
      onPick={onPick}
    />
  );

  // [case, text typed before the read (null: none), the read, the field after]
  const CASES: [string, string | null, Entry[], string][] = [
    ['the chosen entry renamed: the field shows the new name', null, entries('Kaveri Pvt Ltd'), 'Kaveri Pvt Ltd'],
    ['the chosen entry changed elsewhere: the field is unchanged', null, entries('Kaveri', 'Hosur Road'), 'Kaveri'],
    ['the chosen entry renamed while a search is typed: the search stays', 'sah', entries('Kaveri Pvt Ltd'), 'sah'],
    ['the chosen entry unchanged while a search is typed: the search stays', 'sah', entries('Kaveri'), 'sah'],
  ];
  it.each(CASES)('%s, and nothing is picked', (_name, typed, again, field) => {
    const onPick = vi.fn();
    const { rerender } = render(picker(entries('Kaveri'), onPick));
    const input = screen.getByRole('combobox', { name: 'Client' }) as HTMLInputElement;
    if (typed !== null) {
      fireEvent.click(input);
      fireEvent.change(input, { target: { value: typed } });
    }
    rerender(picker(again, onPick));
    expect(input.value).toBe(field);
    expect(onPick).not.toHaveBeenCalled();
  });

  it('tells a pick of the user', () => {
    const onPick = vi.fn();
    render(picker(entries('Kaveri'), onPick));
    const input = screen.getByRole('combobox', { name: 'Client' });
    fireEvent.click(input);
    fireEvent.change(input, { target: { value: 'sah' } });
    fireEvent.click(screen.getByRole('option', { name: 'Sahyadri' }));
    expect(onPick).toHaveBeenCalledExactlyOnceWith(entries('Kaveri')[1]);
  });
});

describe('a list picker tells every pick of the user, and only those', () => {
  const list = entries('Kaveri');
  function Form({ onPick }: { onPick: (e: Entry | null) => void }) {
    const [chosen, setChosen] = useState<Entry | null>(list[0]);
    const pick = (e: Entry | null) => {
      onPick(e);
      setChosen(e);
    };
    return (
      <>
        <ListPicker<Entry>
          id="client"
          titleText="Client"
          items={list}
          itemKey={(e) => e.id}
          searchItems={(text) => list.filter((e) => e.name.toLowerCase().includes(text.toLowerCase()))}
          itemToString={(e) => e?.name ?? ''}
          selectedItem={chosen}
          onPick={pick}
        />
        <input aria-label="Next field" />
      </>
    );
  }

  const field = () => screen.getByRole('combobox', { name: 'Client' }) as HTMLInputElement;
  type Step = () => void;
  const open: Step = () => fireEvent.click(field());
  const type = (text: string): Step => () => fireEvent.input(field(), { target: { value: text } });
  const key = (k: string): Step => () => fireEvent.keyDown(field(), { key: k });
  const choose = (name: string): Step => () => fireEvent.click(screen.getByRole('option', { name }));
  const tab: Step = () => {
    key('Tab')();
    act(() => screen.getByRole('textbox', { name: 'Next field' }).focus());
  };
  const clickAway: Step = () => {
    fireEvent.mouseDown(document.body);
    act(() => field().blur());
    fireEvent.mouseUp(document.body);
  };
  const clear: Step = () => fireEvent.click(screen.getByRole('button', { name: 'Clear selected item' }));

  // [case, steps, the picks told (null: cleared), the field after]
  const CASES: [string, Step[], (string | null)[], string][] = [
    ['the chosen entry clicked again', [open, choose('Kaveri')], ['Kaveri'], 'Kaveri'],
    ['the chosen entry clicked again, twice', [open, choose('Kaveri'), open, choose('Kaveri')], ['Kaveri', 'Kaveri'], 'Kaveri'],
    ['the chosen entry searched, Enter', [type('kav'), key('Enter')], ['Kaveri'], 'Kaveri'],
    ['the chosen entry searched, Enter, twice', [type('kav'), key('Enter'), type('kav'), key('Enter')], ['Kaveri', 'Kaveri'], 'Kaveri'],
    ['the chosen entry searched, Tab', [type('kav'), tab], ['Kaveri'], 'Kaveri'],
    ['another entry searched, Tab', [type('sah'), tab], ['Sahyadri'], 'Sahyadri'],
    ['another entry clicked', [open, choose('Sahyadri')], ['Sahyadri'], 'Sahyadri'],
    ['the field opened on its entry and passed through by Tab', [open, choose('Kaveri'), open, tab], ['Kaveri'], 'Kaveri'],
    ['a search left by a click elsewhere', [type('sah'), clickAway], [], 'Kaveri'],
    ['a search that matched nothing, Enter, Tab', [type('zzz'), key('Enter'), tab], [], 'Kaveri'],
    ['an entry picked, a search that matched nothing, Enter, Tab', [open, choose('Sahyadri'), type('zzz'), key('Enter'), tab], ['Sahyadri'], 'Sahyadri'],
    ['an entry picked, a search that matched nothing, Enter twice, Tab', [open, choose('Sahyadri'), type('zzz'), key('Enter'), type('zzzz'), key('Enter'), tab], ['Sahyadri'], 'Sahyadri'],
    ['an entry picked, a search that matched nothing, Tab', [open, choose('Sahyadri'), type('zzz'), tab], ['Sahyadri'], 'Sahyadri'],
    ['a search, Escape twice, Tab', [type('sah'), key('Escape'), key('Escape'), tab], [], 'Kaveri'],
    ['the clear button', [clear], [null], ''],
    ['the clear button, then the same entry picked', [clear, open, choose('Kaveri')], [null, 'Kaveri'], 'Kaveri'],
    ['the field emptied and left', [type('k'), type(''), tab], [null], ''],
  ];
  it.each(CASES)('%s', (_name, steps, picks, after) => {
    const onPick = vi.fn();
    render(<Form onPick={onPick} />);
    act(() => field().focus());
    for (const step of steps) step();
    expect(onPick.mock.calls.map(([e]) => (e === null ? null : e.name))).toEqual(picks);
    expect(field().value).toBe(after);
  });
});

describe('a list picker whose owner narrows the list to the search, a step after the typing', () => {
  // The owner lists the entries whose name or code holds the text, as the client picker does.
  interface Coded extends Entry {
    code: string;
  }
  const list: Coded[] = [
    { id: 3, name: 'Kalpana', address: 'Hosur Road', code: 'KA01' },
    { id: 1, name: 'Kaveri', address: 'MG Road', code: 'KA02' },
    { id: 2, name: 'Sahyadri', address: 'Pune', code: 'MH01' },
    { id: 4, name: 'Nandi Hills', address: 'Chikkaballapur', code: 'TN01' },
    { id: 5, name: 'Nandi', address: 'Hosur', code: 'TN02' },
    { id: 6, name: 'Café Mocha', address: 'Indiranagar', code: 'KA03' },
    // Stored decomposed: "e" and a combining acute accent.
    { id: 7, name: 'Cafe\u0301', address: 'Jayanagar', code: 'KA04' },
  ];
  // Trimmed, without case, accents in one form.
  const fold = (text: string) => text.trim().toLowerCase().normalize('NFC');
  const matching = (text: string) => {
    const q = fold(text);
    return list.filter((e) => fold(e.name).includes(q) || fold(e.code).includes(q));
  };
  // Whether the owner waits for `draw` to narrow the list to what was typed: the key comes before.
  let held = false;
  let draw: () => void = () => {};
  function Form({ onPick }: { onPick: (e: Entry | null) => void }) {
    const [chosen, setChosen] = useState<Coded | null>(list[2]);
    const [query, setQuery] = useState('Sahyadri');
    const typed = useRef('Sahyadri');
    draw = () => act(() => setQuery(typed.current));
    return (
      <>
        <ListPicker<Coded>
          id="client"
          titleText="Client"
          items={matching(query)}
          itemKey={(e) => e.id}
          searchItems={matching}
          itemToString={(e) => e?.name ?? ''}
          selectedItem={chosen}
          shouldFilterItem={() => true}
          onInputChange={(text) => {
            typed.current = text;
            if (!held) setQuery(text);
          }}
          onPick={(e) => {
            onPick(e);
            setChosen(e);
          }}
        />
        <input aria-label="Next field" />
      </>
    );
  }

  const field = () => screen.getByRole('combobox', { name: 'Client' }) as HTMLInputElement;
  type Step = () => void;
  const type = (text: string): Step => () => fireEvent.input(field(), { target: { value: text } });
  const key = (k: string): Step => () => fireEvent.keyDown(field(), { key: k });
  const tab: Step = () => {
    key('Tab')();
    act(() => screen.getByRole('textbox', { name: 'Next field' }).focus());
  };
  const keyByKey = (text: string): Step[] => [...text].map((_, i) => type(text.slice(0, i + 1)));

  // [case, whether the list waits for the key, steps, the picks told, the field after]
  const CASES: [string, boolean, Step[], string[], string][] = [
    ['a search typed key by key, Enter', false, [...keyByKey('kav'), key('Enter')], ['Kaveri'], 'Kaveri'],
    ['a search typed key by key, Tab', false, [...keyByKey('kav'), tab], ['Kaveri'], 'Kaveri'],
    ['a search, Enter before the list is narrowed to it', true, [type('kav'), key('Enter')], ['Kaveri'], 'Kaveri'],
    ['a search, Tab before the list is narrowed to it', true, [type('kav'), tab], ['Kaveri'], 'Kaveri'],
    ['a search listing two, Enter before the list is narrowed: the first', true, [type('ka'), key('Enter')], ['Kalpana'], 'Kalpana'],
    ['a search found by the code, Enter', false, [...keyByKey('a02'), key('Enter')], ['Kaveri'], 'Kaveri'],
    ['a search listing two, the highlight moved to the second, Enter', false, [...keyByKey('ka'), key('ArrowDown'), key('Enter')], ['Kaveri'], 'Kaveri'],
    ['a search that lists nothing, Enter before the list is drawn, Tab', true, [type('zzz'), key('Enter'), tab], [], 'Sahyadri'],
    ['a search that lists nothing, Tab before the list is drawn', true, [type('zzz'), tab], [], 'Sahyadri'],
    ['a search, Escape, Enter: the field shows the chosen entry again, no search', false, [...keyByKey('ka'), key('Escape'), key('Enter')], [], 'Sahyadri'],
    ['a whole name among entries that hold it, Enter', false, [...keyByKey('nandi'), key('Enter')], ['Nandi'], 'Nandi'],
    ['a whole name in capitals with spaces, Tab before the list is narrowed to it', true, [type(' NANDI '), tab], ['Nandi'], 'Nandi'],
    ['a whole name, the highlight moved to the second, Enter', false, [...keyByKey('nandi'), key('ArrowDown'), key('Enter')], ['Nandi Hills'], 'Nandi Hills'],
    ['a part of a name, Enter: the first it lists', false, [...keyByKey('nand'), key('Enter')], ['Nandi Hills'], 'Nandi Hills'],
    ['a whole name typed composed, the entry stored decomposed, Enter', false, [...keyByKey('Café'), key('Enter')], ['Cafe\u0301'], 'Cafe\u0301'],
    ['the same in capitals with spaces, Tab before the list is narrowed to it', true, [type(' CAFÉ '), tab], ['Cafe\u0301'], 'Cafe\u0301'],
  ];
  it.each(CASES)('%s', (_name, wait, steps, picks, after) => {
    held = wait;
    const onPick = vi.fn();
    render(<Form onPick={onPick} />);
    act(() => field().focus());
    fireEvent.click(field());
    for (const step of steps) step();
    draw();
    expect(onPick.mock.calls.map(([e]) => (e === null ? null : e.name))).toEqual(picks);
    expect(field().value).toBe(after);
  });

  it.each([
    ['kav', 'Kaveri'],
    ['nandi', 'Nandi'],
  ])('highlights the entry the search %s lists first once the list is drawn', (search, first) => {
    held = false;
    render(<Form onPick={() => {}} />);
    act(() => field().focus());
    for (const step of keyByKey(search)) step();
    const active = document.getElementById(field().getAttribute('aria-activedescendant') ?? '');
    expect([screen.getAllByRole('option')[0].textContent, active?.textContent]).toEqual([first, first]);
  });
});

describe('a list picker whose picks are acted on, not kept (a line added from a preset)', () => {
  const presets: Entry[] = ['Big Logo', 'Logo', 'Logo design'].map((name, i) => ({ id: i + 1, name, address: '' }));
  const matching = (text: string) => presets.filter((p) => p.name.toLowerCase().includes(text.trim().toLowerCase()));
  function Lines({ onPick }: { onPick: (e: Entry) => void }) {
    const [query, setQuery] = useState('');
    return (
      <ListPicker<Entry>
        id="preset"
        titleText="Add from preset"
        items={matching(query)}
        itemKey={(e) => e.id}
        searchItems={matching}
        itemToString={(e) => e?.name ?? ''}
        selectedItem={null}
        emptyAfterPick
        shouldFilterItem={() => true}
        onInputChange={setQuery}
        onPick={(e) => e && onPick(e)}
      />
    );
  }
  // The field is drawn anew after each pick: found afresh at each step.
  const field = () => screen.getByRole('combobox', { name: 'Add from preset' }) as HTMLInputElement;
  type Step = () => void;
  const type = (text: string): Step => () => fireEvent.input(field(), { target: { value: text } });
  const key = (k: string): Step => () => fireEvent.keyDown(field(), { key: k });
  const choose = (name: string): Step => () => {
    fireEvent.click(field());
    fireEvent.click(screen.getByRole('option', { name }));
  };

  // [case, steps, the picks told, the field after]
  const CASES: [string, Step[], string[], string][] = [
    ["a preset's whole description among those that hold it, Enter", [type('Logo'), key('Enter')], ['Logo'], ''],
    ['a part of a description, Enter: the first it lists', [type('log'), key('Enter')], ['Big Logo'], ''],
    ['the same preset clicked twice', [choose('Logo'), choose('Logo')], ['Logo', 'Logo'], ''],
    ['a pick, then a search typed at once', [type('Logo'), key('Enter'), type('Big')], ['Logo'], 'Big'],
  ];
  it.each(CASES)('%s: the field is empty again and keeps the focus', (_name, steps, picks, after) => {
    const onPick = vi.fn();
    render(<Lines onPick={onPick} />);
    act(() => field().focus());
    for (const step of steps) step();
    expect(onPick.mock.calls.map(([e]) => e.name)).toEqual(picks);
    expect([field().value, document.activeElement === field()]).toEqual([after, true]);
  });
});
