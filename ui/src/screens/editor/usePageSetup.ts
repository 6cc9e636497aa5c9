// The editor's page setup: it starts as the saved default and follows a new default (the answer of
// "Save as default", settings read again), except for each choice changed since: a choice made
// while "Save as default" ran keeps what was chosen, as one changed from the default does.
import { useCallback, useEffect, useRef, useState } from 'react';
import { keepEdits } from '../../app/keepEdits';
import { parseRenderPrefs, type RenderPrefs } from '../../pdf/model/renderPrefs';

export function usePageSetup(defaultText: string) {
  const [prefs, setPrefs] = useState(() => parseRenderPrefs(defaultText));
  // What the choices shown are compared with when a new default arrives: the default they started
  // from, or the page setup a save of the default took.
  const base = useRef<RenderPrefs>(prefs);
  useEffect(() => {
    const next = parseRenderPrefs(defaultText);
    const sent = base.current;
    base.current = next;
    setPrefs((shown) => keepEdits(sent, shown, next));
  }, [defaultText]);
  /** A save of the default took `sent`: the default it answers is laid over what was chosen since. */
  const defaultSaved = useCallback((sent: RenderPrefs) => {
    base.current = sent;
  }, []);
  return { prefs, setPrefs, defaultSaved };
}
