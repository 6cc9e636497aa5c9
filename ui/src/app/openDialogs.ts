// Which of the app's dialogs are open, as the app decided it. The toolkit's classes say what is
// drawn, and a closing dialog stays drawn through its fade (the composed modal keeps its visible
// class for a few frames more): a key pressed just after a dialog closed belongs to the screen.

const open = new Set<symbol>();

/** Counts a dialog as open until the function it answers is called. */
export function markDialogOpen(): () => void {
  const mark = Symbol('dialog');
  open.add(mark);
  return () => {
    open.delete(mark);
  };
}

/** Whether one of the app's dialogs is open. */
export const anyDialogOpen = (): boolean => open.size > 0;
