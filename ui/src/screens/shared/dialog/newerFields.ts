// The fields of a dialog that edits a stored entry, when newer stored values of the entry arrive
// while it is open (a list read again, the entry read afresh before a save): the person's typing
// stays, and every field they left alone shows the entry as stored now. A field keeps what was
// typed in it even when that equals the older value: the person chose it.

/** `newer` in every field but those typed in, which keep what `shown` holds. */
export function withNewerFields<F extends object>(shown: F, newer: F, typed: ReadonlySet<keyof F>): F {
  const fields = { ...newer };
  for (const key of typed) fields[key] = shown[key];
  return fields;
}
