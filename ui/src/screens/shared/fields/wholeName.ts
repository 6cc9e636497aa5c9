// A search typed in full is an entry's whole name: the person means that entry, not the first of
// those that merely hold the text ("Traders" among "Asha Traders", "Traders" and "Kiran Traders
// Union"), so a list picker lists it first.

import { searchForm } from '../list/searchForm';

/**
 * `listed` with the entries of which `search` (trimmed, in any case, its accents in either form) is a whole name put first,
 * each part in its own order; `listed` itself when that changes nothing.
 */
export function wholeNameFirst<T>(listed: T[], search: string, namesOf: (item: T) => readonly string[]): T[] {
  const q = searchForm(search);
  if (q === '') return listed;
  const first: T[] = [];
  const rest: T[] = [];
  for (const item of listed) (namesOf(item).some((name) => searchForm(name) === q) ? first : rest).push(item);
  return first.every((item, i) => listed[i] === item) ? listed : [...first, ...rest];
}
