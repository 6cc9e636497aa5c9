// Layouts kept while the text measures they come from stay the same (the same measurer and the same
// loaded faces): a render plans its invoice in several forms, each laying out the same texts in
// the same styles at the same widths again.

import { getMeasurer } from '../fonts/measurer';
import { loadedGeneration } from '../fonts/loadedFaces';
import { roleStyle, type RoleRef } from '../model/typography';
import { roleTextStyle } from './measure';

/** The layouts each store keeps at most before it starts over. */
const KEPT_MOST = 4096;

/** A store of layouts by key, emptied when the measurer or its loaded faces change, or when full. */
export function keptLayouts<T>(): (key: string, lay: () => T) => T {
  const kept = new Map<string, T>();
  let keptFor: { measurer: unknown; generation: number } = { measurer: null, generation: -1 };
  return (key, lay) => {
    const measurer = getMeasurer();
    const generation = loadedGeneration();
    if (keptFor.measurer !== measurer || keptFor.generation !== generation || kept.size >= KEPT_MOST) {
      kept.clear();
      keptFor = { measurer, generation };
    }
    let value = kept.get(key);
    if (value === undefined) {
      value = lay();
      // A layout made while a face was still loading is not kept: the next one measures with it.
      if (loadedGeneration() === generation) kept.set(key, value);
    }
    return value;
  };
}

/** A role as a key: its whole style as the active scale resolves it, with the face that draws it. */
export const roleKey = (role: RoleRef): string => `${JSON.stringify(roleStyle(role))}\u0000${roleTextStyle(role).face}`;
