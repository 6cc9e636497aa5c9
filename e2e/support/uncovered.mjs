// What a notice hides: the controls of the page that lie under it, so that a click meant for them
// would land on the notice.

/** The names of the controls that `notice` (a locator) covers, none when it covers nothing. */
export function controlsUnder(notice) {
  return notice.evaluate((el) => {
    const CONTROLS = 'a[href], button, input, select, textarea, [role="button"], [role="tab"], [role="menuitem"], [role="combobox"]';
    const box = el.getBoundingClientRect();
    const hidden = [];
    for (const control of document.querySelectorAll(CONTROLS)) {
      if (el.contains(control) || !control.checkVisibility({ visibilityProperty: true })) continue;
      const r = control.getBoundingClientRect();
      const left = Math.max(r.left, box.left);
      const right = Math.min(r.right, box.right);
      const top = Math.max(r.top, box.top);
      const bottom = Math.min(r.bottom, box.bottom);
      if (right <= left || bottom <= top) continue;
      // Where the two meet, whichever is drawn on top is what a click there reaches.
      const hit = document.elementFromPoint((left + right) / 2, (top + bottom) / 2);
      if (hit && el.contains(hit)) hidden.push(control.getAttribute('aria-label') || control.textContent.trim() || control.tagName);
    }
    return hidden;
  });
}
