// The renderer's English hyphenation patterns, left empty. Every render breaks words with
// Tovrin's own rule (after a hyphen-minus only, see fontSetup's hyphenationRule), so the
// renderer's pattern set is never asked; without this stand-in its 74 kB of patterns would be
// parsed and built into a tree each time the render worker starts.
export default { patterns: [] as string[], exceptions: [] as string[] };
