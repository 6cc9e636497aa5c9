// Shared start-up for the renderer tests: the catalogue fonts from public/fonts.
import { createHash } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { initNodeRendering, NODE_FONTS_DIR } from '../../src/pdf/fonts/nodeFonts';
import { getMeasurer } from '../../src/pdf/fonts/measurer';
import { registerUserFont } from '../../src/pdf/fonts/fontSetup';
import type { RenderPrefs, SubstitutableFace } from '../../src/pdf/model/renderPrefs';

export async function fonts() {
  await initNodeRendering();
  return getMeasurer();
}

/**
 * The three licensed faces imported as user fonts, made from the files of their shipped
 * substitutes: drawn at their design sizes, as an imported face is. Gives the preferences' `fonts`.
 */
export async function importedFaces(): Promise<NonNullable<RenderPrefs['fonts']>> {
  const files: Record<SubstitutableFace, Array<[string, number]>> = {
    Gotham: [['montserrat/Montserrat-Regular.ttf', 400], ['montserrat/Montserrat-Bold.ttf', 700]],
    Now: [['jost/Jost-Regular.ttf', 400], ['jost/Jost-Bold.ttf', 700]],
    'Open Sauce One': [['poppins/Poppins-Regular.ttf', 400], ['poppins/Poppins-Bold.ttf', 700], ['poppins/Poppins-ExtraBold.ttf', 800]],
  };
  const fonts: NonNullable<RenderPrefs['fonts']> = {};
  for (const [face, list] of Object.entries(files) as Array<[SubstitutableFace, Array<[string, number]>]>) {
    const made = list.map(([file, weight]) => {
      const bytes = new Uint8Array(readFileSync(join(NODE_FONTS_DIR, file)));
      return { face, weight, italic: false, contentName: createHash('sha256').update(bytes).digest('hex'), bytes };
    });
    await registerUserFont(face, made);
    fonts[face] = made.map((f) => f.contentName);
  }
  return fonts;
}
