// The two themes of the toolkit: "g10" (light) and "g100" (dark). Every other value counts as
// light. The choice is kept under "tovrin.theme", so that the page paints in it before the
// settings are loaded (see the inline script of index.html, which follows the same rule).
export type ThemeId = 'g10' | 'g100';

export const THEME_KEY = 'tovrin.theme';
const THEME_CLASSES = ['cds--g10', 'cds--g100'];

export function normalizeTheme(value: unknown): ThemeId {
  return value === 'g100' ? 'g100' : 'g10';
}

/** The theme after a click on the switch: "g100" becomes "g10", anything else "g100". */
export function toggledTheme(value: unknown): ThemeId {
  return value === 'g100' ? 'g10' : 'g100';
}

export function readStoredTheme(): ThemeId {
  try {
    return normalizeTheme(globalThis.localStorage?.getItem(THEME_KEY));
  } catch {
    return 'g10';
  }
}

/** Marks the document's root element with the theme and stores it (storage failures are ignored). */
export function applyTheme(theme: ThemeId): void {
  const root = document.documentElement;
  root.classList.remove(...THEME_CLASSES);
  root.classList.add(`cds--${theme}`);
  root.setAttribute('data-carbon-theme', theme);
  try {
    localStorage.setItem(THEME_KEY, theme);
  } catch {
    // a full or disabled storage only loses the early paint
  }
}
