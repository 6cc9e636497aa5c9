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
  // [case, step, chosen after the step (undefined: unchanged), shown, highlighted, search, picked ('none': nothing)]
  const CASES: [string, ComboStep, Entry | null | undefined, Entry | null, boolean, string | null, Entry | null | 'none'][] = [
    ['another entry clicked', 'click', sahyadri, kaveri, false, null, sahyadri],
    ['the chosen entry clicked again: as the list holds it now', 'click', undefined, kaveri, false, null, kaveriNow],
    ['Enter on the chosen entry highlighted', 'enter', undefined, kaveri, true, null, kaveriNow],
    ['Enter at once after a search for the chosen entry, its highlight not yet drawn', 'enter', undefined, kaveri, false, 'KAV', kaveriNow],
    ['Enter on another entry', 'enter', sahyadri, kaveri, true, 'sah', sahyadri],
    ['Enter on a search that matched nothing: the combo box drops its choice', 'enter', null, kaveri, false, 'zzz', 'none'],
    ['Enter on a search that matched nothing, nothing chosen before', 'enter', undefined, null, false, 'zzz', 'none'],
    ['Enter with nothing highlighted, a search not for the chosen entry', 'enter', undefined, kaveri, false, 'zzz', 'none'],
    ['Tab from a search on another entry', 'leave', sahyadri, kaveri, true, 'sah', sahyadri],
    ['Tab from a search on the chosen entry', 'leave', undefined, kaveri, true, 'kav', kaveriNow],
    ['Tab at once after a search for the chosen entry, its highlight not yet drawn', 'leave', undefined, kaveri, false, 'kav', kaveriNow],
    ['Tab through the field, its entry highlighted', 'leave', undefined, kaveri, true, null, 'none'],
    ['Tab through the field, its entry highlighted as the list read again holds it', 'leave', kaveriNow, kaveri, true, null, 'none'],
    ['Tab from a search on the chosen entry as the list read again holds it', 'leave', kaveriNow, kaveri, true, 'kav', kaveriNow],
    ['Enter on the chosen entry highlighted as the list read again holds it', 'enter', kaveriNow, kaveri, true, null, kaveriNow],
    ['the chosen entry clicked as the list read again holds it', 'click', kaveriNow, kaveri, false, null, kaveriNow],
    ['Tab from a search that matched nothing', 'leave', undefined, kaveri, false, 'zzz', 'none'],
    ['leaving a search by a click elsewhere', 'leave', undefined, kaveri, false, null, 'none'],
    ['the emptied field cleared by the combo box', 'select', null, kaveri, false, '', null],
    ['the emptied field with nothing chosen', 'select', null, null, false, '', 'none'],
    ['Enter on the emptied field, another entry highlighted', 'select', sahyadri, kaveri, true, '', sahyadri],
    ['Enter on the emptied field, the chosen entry highlighted', 'select', undefined, kaveri, true, '', kaveriNow],
    ['typing, opening, moving the highlight', 'other', undefined, kaveri, true, 'kav', 'none'],
  ];
  it.each(CASES)('%s', (_name, step, next, shown, highlighted, search, picked) => {
    const got = comboPick<Entry>({ step, next, shown, listed, keyOf: (e) => e.id, textOf: (e) => e.name, highlighted, search });
    expect(got).toEqual(picked === 'none' ? null : { picked });
  });
});
