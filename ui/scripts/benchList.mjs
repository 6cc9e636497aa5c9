// Timings of a list screen in the page, shared by the list benchmarks:
//  - openList: from the click on a navigation item to the first row of a table,
//  - typeInSearch: from a keystroke in a search box to the changed rows (DOM updated, and the next frame).

export const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
export const fmt = (xs) => `median ${median(xs).toFixed(1)} ms (min ${Math.min(...xs).toFixed(1)}, max ${Math.max(...xs).toFixed(1)})`;

/** Milliseconds from the click on the navigation item `link` to a first row in the table `table`. */
export function openList(page, link, table) {
  return page.evaluate(
    async ([name, label]) => {
      const item = [...document.querySelectorAll('nav a')].find((a) => a.textContent === name);
      const t = performance.now();
      item.click();
      for (;;) {
        if (document.querySelector(`table[aria-label="${label}"] tbody tr`)) break;
        await new Promise((r) => setTimeout(r, 0));
      }
      return performance.now() - t;
    },
    [link, table],
  );
}

/** [DOM updated, next frame] in milliseconds after `value` is typed into `input`; `watch` is the element whose change counts. */
export function typeInSearch(page, input, watch, value) {
  return page.evaluate(
    async ([inputSelector, watchSelector, text]) => {
      const box = document.querySelector(inputSelector);
      const root = document.querySelector(watchSelector) ?? document.body;
      const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
      let domAt = 0;
      const changed = new Promise((resolve) => {
        const mo = new MutationObserver(() => {
          domAt = performance.now();
          mo.disconnect();
          resolve();
        });
        mo.observe(root, { childList: true, subtree: true, characterData: true });
      });
      const t = performance.now();
      setter.call(box, text);
      box.dispatchEvent(new Event('input', { bubbles: true }));
      await changed;
      await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      return [domAt - t, performance.now() - t];
    },
    [input, watch, value],
  );
}
