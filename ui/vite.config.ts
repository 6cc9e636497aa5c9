import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

// The app is served from the executable's embedded assets: index.html at the
// root, scripts and styles under /assets/, fonts under /fonts/ (with
// fonts/manifest.json), brand images under /brand/ and template previews under
// /templates/. Everything in public/ is copied as it is; public/fonts is
// written by scripts/build-fonts.mjs from the pinned font packages.
export default defineConfig({
  base: '/',
  publicDir: 'public',
  resolve: {
    alias: [
      // WOFF2 fonts are refused before they reach the font engine: its brotli decoder stays out.
      { find: /^brotli\/decompress(\.js)?$/, replacement: fileURLToPath(new URL('./src/pdf/fonts/noBrotli.ts', import.meta.url)) },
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
  },
  build: {
    outDir: 'dist',
    assetsDir: 'assets',
    emptyOutDir: true,
    sourcemap: false,
    target: 'es2022',
    chunkSizeWarningLimit: 4096,
  },
  test: {
    include: ['src/**/*.test.ts', 'src/**/*.test.tsx', 'tests/**/*.test.ts', 'tests/**/*.test.tsx'],
    environment: 'node',
    testTimeout: 60000,
    hookTimeout: 60000,
  },
});
