// A command of the page held back until the test lets it through, so that its answer comes late
// on purpose: after what the test does meanwhile.

/**
 * Holds every call of `command` from `page`; `answer()` lets them through (to the core, or as
 * `pass` answers them) and waits for the first answer, `stop()` ends the hold.
 */
export async function holdCommand(page, command, pass = (route) => route.continue()) {
  const pattern = `**/ipc/${command}`;
  let release;
  const held = new Promise((r) => (release = r));
  await page.route(pattern, async (route) => {
    await held;
    await pass(route).catch(() => {});
  });
  return {
    async answer() {
      const answered = page.waitForResponse(pattern);
      release();
      await answered;
    },
    async stop() {
      release();
      await page.unroute(pattern);
    },
  };
}
