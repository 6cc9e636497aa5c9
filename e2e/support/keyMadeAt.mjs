// A key pressed as the system reports it: with the time it was made, which the page reads as the
// event's own timeStamp however late it gets to it (a busy machine may hand it over a second later).

const KEYS = {
  Enter: { code: 'Enter', windowsVirtualKeyCode: 13, text: '\r' },
  ' ': { code: 'Space', windowsVirtualKeyCode: 32, text: ' ' },
};

const sessions = new WeakMap();

/** Sends `key`'s keydown (a repeat of a key held down when `autoRepeat`) or keyup to `page`, made at `at`. */
async function send(page, type, key, at, autoRepeat = false) {
  if (!sessions.has(page)) sessions.set(page, page.context().newCDPSession(page));
  const cdp = await sessions.get(page);
  const { text, ...k } = KEYS[key];
  await cdp.send('Input.dispatchKeyEvent', { type, key, ...k, ...(type === 'keyDown' ? { text, autoRepeat } : {}), timestamp: at / 1000 });
}

/** Presses `key` (Enter or Space: down, then up 10 ms later) on `page`, made at `at` (ms since 1970). */
export async function pressMadeAt(page, key, at) {
  await send(page, 'keyDown', key, at);
  await send(page, 'keyUp', key, at + 10);
}

/**
 * Holds `key` down on `page` from `at`: answers the key's repeats (`repeat(at)`, each a keydown
 * whose `repeat` is set, as the system sends while the key stays down) and its release (`release(at)`).
 */
export async function holdMadeAt(page, key, at) {
  await send(page, 'keyDown', key, at);
  return {
    repeat: (when) => send(page, 'keyDown', key, when, true),
    release: (when) => send(page, 'keyUp', key, when),
  };
}
