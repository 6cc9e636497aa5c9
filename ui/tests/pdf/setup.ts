// Shared start-up for the renderer tests: the catalogue fonts from public/fonts.
import { initNodeRendering } from '../../src/pdf/fonts/nodeFonts';
import { getMeasurer } from '../../src/pdf/fonts/measurer';

export async function fonts() {
  await initNodeRendering();
  return getMeasurer();
}
