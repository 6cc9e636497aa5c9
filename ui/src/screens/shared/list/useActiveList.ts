// A list that a screen loads again each time it becomes active: its rows, whether the first load
// is still running, and a reload for after a change. A failed load keeps the rows it had and says
// so in a toast.
import { useCallback, useLayoutEffect, useRef, useState } from 'react';
import { errorMessage } from '../../../app/bridge';
import { useToast } from '../../../app/ToastProvider';

export interface ActiveList<T> {
  rows: T[];
  /** True until the first load has ended, whether it succeeded or not. */
  loading: boolean;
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
  const latest = useRef({ fetch, onLoaded });
  latest.current = { fetch, onLoaded };

  const reload = useCallback(async () => {
    try {
      const listed = await latest.current.fetch();
      setRows(listed);
      latest.current.onLoaded?.(listed);
    } catch (e) {
      toast.error(failTitle, errorMessage(e));
    } finally {
      setLoading(false);
    }
  }, [toast, failTitle]);

  // Asked for in the commit that shows the list, before the screen it replaces has cleaned up
  // after itself, so that the request runs while that work is done.
  useLayoutEffect(() => {
    if (active) void reload();
  }, [active, reload]);

  return { rows, loading, reload };
}
