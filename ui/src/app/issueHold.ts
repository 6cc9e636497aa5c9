// An invoice being issued holds the screens: a move to another screen or a new form asked for
// meanwhile (Ctrl+N, a header link, a draft to open) waits until the issue, with the export it
// starts, has ended, so that nothing replaces the form, or forgets its draft, while it is being
// issued, and nothing hides how it ended. What was held runs only after an issue that ended
// cleanly (issued and archived, the export saved or its save dialog cancelled); after a refused
// issue, an archive that failed or an export that failed, it is dropped, so that the form with
// its notice, or the issued invoice with its warning, stays on screen.

let running: Promise<boolean> | null = null;
let waiting: Array<() => void> = [];

/**
 * Holds the screens until `work` settles; answers `work`. `work` answers whether the issue ended
 * cleanly: only then does what was held meanwhile run.
 */
export function holdWhileIssuing(work: Promise<boolean>): Promise<boolean> {
  const done = work.then(
    (clean) => clean,
    () => false,
  );
  running = done;
  void done.then((clean) => {
    if (running !== done) return;
    running = null;
    const queued = waiting;
    waiting = [];
    if (!clean) return;
    // After the screens have drawn the issue's outcome.
    setTimeout(() => {
      for (const fn of queued) fn();
    }, 0);
  });
  return work;
}

/** Whether an issue is running now. */
export const issueRunning = (): boolean => running !== null;

/** Runs `fn` now, or once the running issue has ended cleanly (never, if it did not). */
export function afterIssue(fn: () => void): void {
  if (running === null) fn();
  else waiting.push(fn);
}
