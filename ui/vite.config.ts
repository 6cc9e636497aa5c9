import { defineConfig } from 'vitest/config';

// The app is served from the executable's embedded assets: index.html at the
// root, scripts and styles under /assets/, fonts under /fonts/ (with
// fonts/manifest.json), brand images under /brand/ and template previews under
// /templates/. Everything in public/ is copied as it is; public/fonts is
// written by scripts/build-fonts.mjs from the pinned font packages.
export default defineConfig({
  base: '/',
  publicDir: 'public',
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
