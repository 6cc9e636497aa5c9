// How every PDF is opened, on the page or in a worker. Archived PDFs may come from a restored
// backup: evaluation of their content stays off, and embedded fonts are drawn as outlines rather
// than installed as fonts (which also works where no font set can be installed, as in a worker).

export const SAFE_OPEN_OPTIONS = {
  isEvalSupported: false,
  disableFontFace: true,
  useSystemFonts: false,
  enableXfa: false,
} as const;
