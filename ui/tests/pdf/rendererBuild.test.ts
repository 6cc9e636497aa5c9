// The renderer is built with only the reconciler that its own start-up would pick for this
// page's React (see the aliases in vite.config.ts): a change of React must not leave it another.
import { describe, expect, it } from 'vitest';

const load = (path: string): Promise<{ default: unknown }> => import(/* @vite-ignore */ new URL(path, import.meta.url).href);

describe('the renderer as built', () => {
  it('carries the reconciler that the renderer itself picks for this React', async () => {
    const [picked, built] = await Promise.all([
      load('../../node_modules/@react-pdf/reconciler/lib/index.js'),
      load('../../node_modules/@react-pdf/reconciler/lib/reconciler-33.js'),
    ]);
    expect(picked.default).toBe(built.default);
  });
});
