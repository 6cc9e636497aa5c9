// Whether a notice is seen on top of whatever the person is looking at: wholly in the viewport,
// however far the page is scrolled, and drawn above everything there (an open dialog and its
// overlay included), so that a click on its text or its close button reaches the notice itself.

/** What keeps `notice` (a locator) from being seen and closed: none when it is on top and in view. */
export function hiddenParts(notice) {
  return notice.evaluate((el) => {
    const found = [];
    const box = el.getBoundingClientRect();
    if (box.top < 0 || box.left < 0 || box.bottom > innerHeight || box.right > innerWidth) {
      found.push(`out of view at ${Math.round(box.left)},${Math.round(box.top)}`);
    }
    const close = el.querySelector('button').getBoundingClientRect();
    const points = { text: [box.left + box.width / 2, box.top + box.height / 2], close: [close.left + close.width / 2, close.top + close.height / 2] };
    for (const [part, [x, y]] of Object.entries(points)) {
      const hit = document.elementFromPoint(x, y);
      if (!hit || !el.contains(hit)) found.push(`${part} under ${hit ? `${hit.tagName}.${hit.className}` : 'nothing'}`);
    }
    return found;
  });
}
