// A dialog that has never been opened is not drawn at all: a screen holds several closed dialogs
// (client, bank account, drafts, shortcuts, templates), and drawing their fields while nobody
// looks costs the screen's first appearance. On its first opening the dialog is drawn closed once
// and opened in the same frame (a layout effect, before the paint), so the toolkit sees the same
// closed-to-open change as every later opening; once drawn it stays, so closing animates as before.
import { useLayoutEffect, useState } from 'react';

export interface OpenedOnce {
  /** Whether the dialog is drawn at all. */
  drawn: boolean;
  /** The open state to give the dialog. */
  open: boolean;
}

export function useOpenedOnce(open: boolean): OpenedOnce {
  const [drawn, setDrawn] = useState(false);
  useLayoutEffect(() => {
    if (open && !drawn) setDrawn(true);
  }, [open, drawn]);
  return { drawn: drawn || open, open: drawn && open };
}
