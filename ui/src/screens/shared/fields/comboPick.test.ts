import { describe, expect, it } from 'vitest';
import { comboPick, type ComboStep } from './comboPick';

interface Entry {
  id: number;
  name: string;
  address: string;
}

const kaveri: Entry = { id: 1, name: 'Kaveri', address: 'MG Road' };
const sahyadri: Entry = { id: 2, name: 'Sahyadri', address: 'Pune' };
// The list read again since Kaveri was chosen: its address changed.
const kaveriNow: Entry = { ...kaveri, address: 'Hosur Road' };
const listed = [kaveriNow, sahyadri];

describe('what a step of the combo box picks', () => {
  // [case, step, chosen after the step (undefined: unchanged), shown, highlighted, searched, picked ('none': nothing)]
  const CASES: [string, ComboStep, Entry | null | undefined, Entry | null, boolean, boolean, Entry | null | 'none'][] = [
    ['another entry clicked', 'click', sahyadri, kaveri, false, false, sahyadri],
    ['the chosen entry clicked again: as the list holds it now', 'click', undefined, kaveri, false, false, kaveriNow],
    ['Enter on the chosen entry highlighted', 'enter', undefined, kaveri, true, true, kaveriNow],
    ['Enter on another entry', 'enter', sahyadri, kaveri, true, true, sahyadri],
    ['Enter on a search that matched nothing: the combo box drops its choice', 'enter', null, kaveri, false, true, 'none'],
    ['Enter with nothing highlighted and nothing chosen before', 'enter', undefined, null, false, true, 'none'],
    ['Enter with nothing highlighted, the choice unchanged', 'enter', undefined, kaveri, false, true, 'none'],
    ['Tab from a search on another entry', 'leave', sahyadri, kaveri, true, true, sahyadri],
    ['Tab from a search on the chosen entry', 'leave', undefined, kaveri, true, true, kaveriNow],
    ['Tab through the field, its entry highlighted', 'leave', undefined, kaveri, true, false, 'none'],
    ['leaving a search by a click elsewhere', 'leave', undefined, kaveri, false, true, 'none'],
    ['the emptied field cleared by the combo box', 'select', null, kaveri, false, true, null],
    ['the emptied field with nothing chosen', 'select', null, null, false, true, 'none'],
    ['Enter on the emptied field, an entry highlighted', 'select', sahyadri, kaveri, true, true, sahyadri],
    ['typing, opening, moving the highlight', 'other', undefined, kaveri, true, true, 'none'],
  ];
  it.each(CASES)('%s', (_name, step, next, shown, highlighted, searched, picked) => {
    const got = comboPick({ step, next, shown, listed, keyOf: (e) => e.id, highlighted, searched });
    expect(got).toEqual(picked === 'none' ? null : { picked });
  });
});
