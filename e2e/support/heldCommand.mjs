// A command of the page held back until the test lets it through, so that its answer comes late
// on purpose: after what the test does meanwhile.

/**
 * Holds every call of `command` from `page` (those for which `holding()` answers true);
 * `answer()` lets them through (to the core, or as `pass` answers them) and waits for the first
 * answer, `stop()` ends the hold.
 */
export async function holdCommand(page, command, pass = (route) => route.continue(), holding = () => true) {
  const pattern = `**/ipc/${command}`;
  let release;
  const held = new Promise((r) => (release = r));
  await page.route(pattern, async (route) => {
    if (holding()) await held;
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

/**
 * Holds, as holdCommand does, the calls of `command` the page makes once it has sent `first`
 * (the read after a save, not the one before it); the calls made before go through.
 */
export async function holdCommandAfter(page, command, first) {
  const pattern = `**/ipc/${first}`;
  let sent = false;
  await page.route(pattern, (route) => {
    sent = true;
    return route.continue();
  });
  const hold = await holdCommand(page, command, undefined, () => sent);
  return {
    answer: hold.answer,
    async stop() {
      await hold.stop();
      await page.unroute(pattern);
    },
  };
}
