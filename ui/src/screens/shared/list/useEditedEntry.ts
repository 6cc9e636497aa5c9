// The entry an edit dialog is open on, as a list draws it: the copy its row showed when it was
// pressed (so the dialog opens at once, on that entry), then each newer copy of the same entry a
// read of the list draws. The dialog takes the newer values into the fields not typed in.
import { useLayoutEffect, useState } from 'react';
import { newestCopy } from './storedEntries';

export function useEditedEntry<T extends { id: number | null }>(rows: readonly T[]): [T | null, (entry: T | null) => void] {
  const [entry, setEntry] = useState<T | null>(null);
  useLayoutEffect(() => {
    setEntry((e) => newestCopy(rows, e));
  }, [rows]);
  return [entry, setEntry];
}
