// A list that a screen loads again each time it becomes active: its rows, whether the first load
// is still running, and a reload for after a change. A failed load keeps the rows it had and says
// so in a toast.
//
// The rows shown while a read runs came from the read before, and stay usable: the answer may put
// another entry where one of them is (a new invoice heads the list and moves every row down), so
// a screen keys its rows by their entry and each row acts on the entry it shows. A press then acts
// on what it was made on, and the focus moves with its entry. A dialog opened on a row's copy
// takes the newer copies of its entry as reads draw them, and reads the list afresh before it
// saves (useEntryFields), so that an older copy is never written over what is stored.
import { useCallback, useLayoutEffect, useRef, useState } from 'react';
import { errorMessage } from '../../../app/bridge';
import { useToast } from '../../../app/ToastProvider';

export interface ActiveList<T> {
  rows: T[];
  /** True until the first load has ended, whether it succeeded or not. */
  loading: boolean;
  /**
   * Reads the list again. After a change made on this screen, `drawn` shows the change's own answer
   * at once (a saved entry in its row), so that no row offers the older copy while the read runs.
   */
  reload: (drawn?: (rows: T[]) => T[]) => Promise<void>;
  /**
   * The list as stored now: read afresh and drawn (a read asked meanwhile answers in its place, as
   * it is newer still). A failed read rejects, with no toast: the caller says what it could not do.
   */
  readNow: () => Promise<T[]>;
}

/**
 * `fetch` reads the rows; `failTitle` is the toast's title when it fails; `onLoaded` sees each
 * list that was read, in the same update that shows it.
 */
export function useActiveList<T>(
  active: boolean,
  fetch: () => Promise<T[]>,
  failTitle: string,
  onLoaded?: (rows: T[]) => void,
): ActiveList<T> {
  const toast = useToast();
  const [rows, setRows] = useState<T[]>([]);
  const [loading, setLoading] = useState(true);
  const latest = useRef({ fetch, onLoaded });
  latest.current = { fetch, onLoaded };
  // Reads asked for so far: only the last one's answer is drawn (an earlier answer arriving late
  // would put back rows older than those shown, or than a change's answer drawn since).
  const asked = useRef(0);
  const newest = useRef<Promise<T[]>>(Promise.resolve([]));

  const read = useCallback((): Promise<T[]> => {
    const n = ++asked.current;
    const answer = new Promise<T[]>((resolve) => resolve(latest.current.fetch())).then((listed) => {
      if (n === asked.current) {
        setRows(listed);
        latest.current.onLoaded?.(listed);
      }
      return listed;
    });
    const ended = () => {
      if (n === asked.current) setLoading(false);
    };
    answer.then(ended, ended);
    newest.current = answer;
    return answer;
  }, []);

  const reload = useCallback(
    async (drawn?: (rows: T[]) => T[]) => {
      if (drawn) setRows(drawn);
      const answer = read();
      const n = asked.current;
      try {
        await answer;
      } catch (e) {
        if (n === asked.current) toast.error(failTitle, errorMessage(e));
      }
    },
    [read, toast, failTitle],
  );

  const readNow = useCallback(async (): Promise<T[]> => {
    read();
    for (;;) {
      const n = asked.current;
      try {
        const listed = await newest.current;
        if (n === asked.current) return listed;
      } catch (e) {
        if (n === asked.current) throw e;
      }
    }
  }, [read]);

  // Asked for in the commit that shows the list, before the screen it replaces has cleaned up
  // after itself, so that the request runs while that work is done.
  useLayoutEffect(() => {
    if (active) void reload();
  }, [active, reload]);

  return { rows, loading, reload, readNow };
}
