// Loads a value for a key and keeps only the answer of the newest request: an older answer
// that arrives late never replaces a newer one.
import { useEffect, useRef, useState } from 'react';

export function useLatestAnswer<T>(key: string, load: (() => Promise<T>) | null): { value: T | null; loading: boolean } {
  const [state, setState] = useState<{ value: T | null; loading: boolean }>({ value: null, loading: load !== null });
  const counter = useRef(0);
  const loadRef = useRef(load);
  loadRef.current = load;
  useEffect(() => {
    const request = ++counter.current;
    const run = loadRef.current;
    if (!run) {
      setState({ value: null, loading: false });
      return;
    }
    setState({ value: null, loading: true });
    run().then(
      (value) => {
        if (request === counter.current) setState({ value, loading: false });
      },
      () => {
        if (request === counter.current) setState({ value: null, loading: false });
      },
    );
  }, [key]);
  return state;
}
