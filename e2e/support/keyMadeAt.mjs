// A key pressed as the system reports it: with the time it was made, which the page reads as the
// event's own timeStamp however late it gets to it (a busy machine may hand it over a second later).

const KEYS = {
  Enter: { code: 'Enter', windowsVirtualKeyCode: 13, text: '\r' },
  ' ': { code: 'Space', windowsVirtualKeyCode: 32, text: ' ' },
};

const sessions = new WeakMap();

/** Presses `key` (Enter or Space: down, then up 10 ms later) on `page`, made at `at` (ms since 1970). */
export async function pressMadeAt(page, key, at) {
  if (!sessions.has(page)) sessions.set(page, page.context().newCDPSession(page));
  const cdp = await sessions.get(page);
  const { text, ...k } = KEYS[key];
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key, ...k, text, timestamp: at / 1000 });
  await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key, ...k, timestamp: (at + 10) / 1000 });
}
