// Waiting in a browser test for something the page or the core reaches in its own time.

/** Polls `check` every 100 ms until it answers a truthy value (which it returns), or fails naming `what`. */
export async function until(check, what, timeoutMs = 15000) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}
