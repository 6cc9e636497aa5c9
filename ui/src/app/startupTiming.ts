// When the page first drew an invoice preview, in milliseconds since the page's time origin: the
// self-test reports it, so that a script can time the window from its start to a drawn preview.

let firstPreviewMs: number | null = null;
let waiting: Array<(ms: number) => void> = [];

/** Called by the viewer each time it shows drawn pages; only the first counts. */
export function markPreviewDrawn(): void {
  if (firstPreviewMs !== null) return;
  firstPreviewMs = performance.now();
  for (const resolve of waiting) resolve(firstPreviewMs);
  waiting = [];
}

/** The time of the first drawn preview, once there is one; null when none came within the wait. */
export function firstPreviewDrawn(waitMs: number): Promise<number | null> {
  if (firstPreviewMs !== null) return Promise.resolve(firstPreviewMs);
  return new Promise((resolve) => {
    const timer = setTimeout(() => {
      waiting = waiting.filter((w) => w !== done);
      resolve(null);
    }, waitMs);
    const done = (ms: number) => {
      clearTimeout(timer);
      resolve(ms);
    };
    waiting.push(done);
  });
}
