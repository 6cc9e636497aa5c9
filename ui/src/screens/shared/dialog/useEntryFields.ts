// The fields of a dialog that edits a stored entry. They are filled from the entry when the dialog
// opens; while it is open, newer stored values of the same entry (a read of its list drawing a
// newer copy) go into every field the person has not typed in; and a save first reads the entry
// afresh and puts what the person typed onto it, so that the fields they left alone are saved as
// stored then, never as an older copy. An entry read afresh that is no longer stored leaves the
// fields as they are: its save is refused by the core ("not found"), and nothing is recreated.
import { useCallback, useLayoutEffect, useRef, useState } from 'react';
import { withNewerFields } from './newerFields';

export interface EntryFields<E, F> {
  fields: F;
  /** What the person typed or picked: these fields keep it from now on. */
  type: (patch: Partial<F>) => void;
  /** The fields to save: the entry as `read` answers it now, with what the person typed. */
  onStored: (read: (id: number) => Promise<E | undefined>) => Promise<F>;
}

/** `toFields` makes the fields of an entry, or of a new one (null). */
export function useEntryFields<E extends { id: number | null }, F extends object>(
  open: boolean,
  entry: E | null,
  toFields: (entry: E | null) => F,
): EntryFields<E, F> {
  const make = useRef(toFields);
  make.current = toFields;
  const [fields, setFields] = useState<F>(() => toFields(entry));
  // What the fields show now, and which of them were typed in, for the handlers between two draws.
  const shown = useRef(fields);
  const typed = useRef(new Set<keyof F>());
  const opened = useRef<{ open: boolean; id: number | null }>({ open: false, id: null });

  const show = useCallback((next: F) => {
    shown.current = next;
    setFields(next);
  }, []);
  const newer = useCallback((stored: E) => show(withNewerFields(shown.current, make.current(stored), typed.current)), [show]);

  useLayoutEffect(() => {
    const was = opened.current;
    const id = entry?.id ?? null;
    opened.current = { open, id };
    if (!open) return;
    if (!was.open || was.id !== id) {
      typed.current = new Set();
      show(make.current(entry));
    } else if (entry !== null && id !== null) {
      newer(entry);
    }
  }, [open, entry, show, newer]);

  const type = useCallback(
    (patch: Partial<F>) => {
      for (const key of Object.keys(patch)) typed.current.add(key as keyof F);
      show({ ...shown.current, ...patch });
    },
    [show],
  );

  const onStored = useCallback(
    async (read: (id: number) => Promise<E | undefined>) => {
      const { id } = opened.current;
      if (id !== null) {
        const stored = await read(id);
        if (stored) newer(stored);
      }
      return shown.current;
    },
    [newer],
  );

  // The draw that opens the dialog (or opens it on another entry) shows that entry already, before
  // the effect above has stored its fields: a field that keeps what it first drew (a drop-down's
  // title, which a screen reader reads) draws the entry's value, not the last dialog's.
  const id = entry?.id ?? null;
  const opening = open && (!opened.current.open || opened.current.id !== id);
  return { fields: opening ? make.current(entry) : fields, type, onStored };
}
