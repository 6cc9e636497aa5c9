// The user fonts a new invoice's template draws with, written into its render preferences.
import type { RenderPrefs, UserFont } from '../../../app/records';
import type { SubstitutableFace } from '../../../pdf/model/renderPrefs';
import { catalogueEntry } from '../../../pdf/templates/catalogue';

export function templateFontPrefs(prefs: RenderPrefs, fonts: readonly Pick<UserFont, 'face' | 'sha256' | 'hidden'>[]): RenderPrefs {
  const byFace = new Map<string, string[]>();
  for (const f of fonts) {
    if (f.hidden) continue;
    byFace.set(f.face, [...(byFace.get(f.face) ?? []), f.sha256]);
  }
  const chosen: Partial<Record<SubstitutableFace, string[]>> = {};
  for (const face of catalogueEntry(prefs.templateId).faces) {
    const names = byFace.get(face);
    if (names && names.length > 0) chosen[face as SubstitutableFace] = [...names].sort();
  }
  const { fonts: _dropped, ...rest } = prefs;
  return Object.keys(chosen).length > 0 ? { ...rest, fonts: chosen } : rest;
}
