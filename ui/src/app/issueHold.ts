// An invoice being issued holds the screens: a move to another screen or a new form asked for
// meanwhile (Ctrl+N, a header link) waits until the issue has ended, so that nothing replaces
// the form, or forgets its draft, while it is being issued.

let running: Promise<void> | null = null;
let waiting: Array<() => void> = [];

/** Holds the screens until `work` settles; answers `work`. */
export function holdWhileIssuing<T>(work: Promise<T>): Promise<T> {
  const done = work.then(
    () => undefined,
    () => undefined,
  );
  running = done;
  void done.then(() => {
    if (running !== done) return;
    running = null;
    const queued = waiting;
    waiting = [];
    // After the screens have drawn the issue's outcome.
    setTimeout(() => {
      for (const fn of queued) fn();
    }, 0);
  });
  return work;
}

/** Whether an issue is running now. */
export const issueRunning = (): boolean => running !== null;

/** Runs `fn` now, or once the running issue has ended. */
export function afterIssue(fn: () => void): void {
  if (running === null) fn();
  else waiting.push(fn);
}
