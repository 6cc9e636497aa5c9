import { fileURLToPath } from 'node:url';
import type { ModuleInfo } from 'rollup';
import type { Plugin } from 'vite';
import { defineConfig } from 'vitest/config';

/**
 * The built page starts the render worker from a small script of its own, ahead of the page's
 * code: the worker then fetches and evaluates the renderer while that code is still loading and
 * building the first screen (a browser may route a worker's module fetches through the page's
 * busy main thread). What the worker says meanwhile is kept for the render client, which takes
 * the worker over (src/pdf/worker/earlyRenderWorker.ts). Without this script (the development
 * server) the render client starts the worker itself.
 */
function startRenderWorkerFirst(): Plugin {
  return {
    name: 'tovrin-start-render-worker-first',
    apply: 'build',
    transformIndexHtml: {
      order: 'post',
      handler(html, ctx) {
        const file = Object.keys(ctx.bundle ?? {}).find((name) => /^assets\/render\.worker-[\w-]+\.js$/.test(name));
        if (!file) throw new Error('the render worker is missing from the build');
        const script = `<script type="module">
      try {
        const worker = new Worker(${JSON.stringify(`/${file}`)}, { type: 'module', name: 'tovrin-render' });
        const held = [];
        worker.onmessage = (e) => held.push({ kind: 'message', data: e.data });
        worker.onerror = (e) => {
          e.preventDefault();
          held.push({ kind: 'error', message: e.message });
        };
        window.tovrinRenderWorker = { worker, held };
      } catch (e) {}
    </script>
`;
        const at = html.search(/<script type="module"[^>]*\ssrc=/);
        if (at < 0) throw new Error("the page's script is missing from index.html");
        return `${html.slice(0, at)}${script}    ${html.slice(at)}`;
      },
    },
  };
}

/**
 * The start screen's code as three scripts, which the browser compiles side by side off the main
 * thread while the page's first data are on their way: React; the helper packages that the page's
 * own code needs from the start (the toolkit's components stay with the code that uses them, so
 * that those of screens loaded later are not loaded first); and the app.
 */
function startScripts(id: string, { getModuleInfo }: { getModuleInfo: (id: string) => ModuleInfo | null }): string | undefined {
  if (/\/node_modules\/(react|react-dom|scheduler)\//.test(id)) return 'react';
  if (!id.includes('/node_modules/') || id.includes('/node_modules/@carbon/react/')) return undefined;
  const seen = new Set<string>();
  const fromEntry = (m: string): boolean => {
    if (seen.has(m)) return false;
    seen.add(m);
    const info = getModuleInfo(m);
    return info !== null && (info.isEntry || info.importers.some(fromEntry));
  };
  return fromEntry(id) ? 'toolkit' : undefined;
}

// The app is served from the executable's embedded assets: index.html at the
// root, scripts and styles under /assets/, fonts under /fonts/ (with
// fonts/manifest.json), brand images under /brand/ and template previews under
// /templates/. Everything in public/ is copied as it is; public/fonts is
// written by scripts/build-fonts.mjs from the pinned font packages.
export default defineConfig({
  base: '/',
  publicDir: 'public',
  plugins: [startRenderWorkerFirst()],
  resolve: {
    alias: [
      // WOFF2 fonts are refused before they reach the font engine: its brotli decoder stays out.
      { find: /^brotli\/decompress(\.js)?$/, replacement: fileURLToPath(new URL('./src/pdf/fonts/noBrotli.ts', import.meta.url)) },
      // Words are broken by Tovrin's own rule, never by the renderer's English patterns: they stay out.
      { find: /^hyphen\/patterns\/en-us(\.js)?$/, replacement: fileURLToPath(new URL('./src/pdf/fonts/noHyphenPatterns.ts', import.meta.url)) },
      // The PDF renderer carries a reconciler for each React line and picks one when it starts;
      // only the one for this page's React (19.2 and later; a test holds the version) is built in.
      { find: /^@react-pdf\/reconciler$/, replacement: fileURLToPath(new URL('./node_modules/@react-pdf/reconciler/lib/reconciler-33.js', import.meta.url)) },
    ],
  },
  esbuild: {
    jsx: 'automatic',
  },
  worker: {
    format: 'es',
    // The render worker is one script: a browser may fetch a worker's imports through the page's
    // main thread, which is busy building the first screen just when the renderer is wanted.
    rollupOptions: { output: { inlineDynamicImports: true } },
  },
  build: {
    outDir: 'dist',
    assetsDir: 'assets',
    emptyOutDir: true,
    sourcemap: false,
    target: 'es2022',
    chunkSizeWarningLimit: 4096,
    rollupOptions: {
      output: {
        manualChunks: startScripts,
      },
    },
  },
  test: {
    include: ['src/**/*.test.ts', 'src/**/*.test.tsx', 'tests/**/*.test.ts', 'tests/**/*.test.tsx'],
    environment: 'node',
    testTimeout: 60000,
    hookTimeout: 60000,
  },
});
