// A list that a screen loads again each time it becomes active: its rows, whether the first load
// is still running, whether the rows shown are being read again, and a reload for after a change.
// A failed load keeps the rows it had and says so in a toast.
//
// The rows shown while a read runs came from the read before; the answer may put another entry
// where one of them is (a new invoice heads the list and moves every row down). A press made on
// such a row could then land on the entry that took its place, so the screen is told the rows are
// stale and refuses presses on them (see staleRows) until the answer is drawn.
import { useCallback, useLayoutEffect, useRef, useState } from 'react';
import { errorMessage } from '../../../app/bridge';
import { useToast } from '../../../app/ToastProvider';

export interface ActiveList<T> {
  rows: T[];
  /** True until the first load has ended, whether it succeeded or not. */
  loading: boolean;
  /** True while the rows shown are being read again: they take no press until the answer is drawn. */
  stale: boolean;
  reload: () => Promise<void>;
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
  // Whether the rows shown answer the last read asked for and no read runs. Dropped in the render
  // that shows the list again, so that the rows are never drawn as fresh meanwhile, nor drawn a
  // second time before they are painted.
  const [settled, setSettled] = useState(true);
  const [shownActive, setShownActive] = useState(active);
  if (active !== shownActive) {
    setShownActive(active);
    if (active) setSettled(false);
  }
  const latest = useRef({ fetch, onLoaded });
  latest.current = { fetch, onLoaded };
  // Reads asked for so far: only the last one's answer is drawn, and the rows stay stale until it
  // has ended (an earlier answer arriving late would move the rows again afterwards).
  const asked = useRef(0);

  const reload = useCallback(async () => {
    const read = ++asked.current;
    setSettled(false);
    try {
      const listed = await latest.current.fetch();
      if (read !== asked.current) return;
      setRows(listed);
      latest.current.onLoaded?.(listed);
    } catch (e) {
      if (read === asked.current) toast.error(failTitle, errorMessage(e));
    } finally {
      if (read === asked.current) {
        setSettled(true);
        setLoading(false);
      }
    }
  }, [toast, failTitle]);

  // Asked for in the commit that shows the list, before the screen it replaces has cleaned up
  // after itself, so that the request runs while that work is done.
  useLayoutEffect(() => {
    if (active) void reload();
  }, [active, reload]);

  return { rows, loading, stale: !settled && !loading, reload };
}
