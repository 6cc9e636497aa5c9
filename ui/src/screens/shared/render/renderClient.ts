// The page's one render client and the renders the screens ask for: a fresh job id per request,
// a retry when a newer request superseded it, and the rendering of a stored invoice.

import { api } from '../../../app/api';
import type { BankAccount, Invoice, Settings } from '../../../app/records';
import { buildStoredInvoiceModel, type InvoiceDocModel } from '../../../pdf/model/docModel';
import { parseRenderPrefs, type RenderPrefs } from '../../../pdf/model/renderPrefs';
import { FONT_NOT_IN_LIBRARY_MESSAGE } from '../../../pdf/worker/errors';
import type { RenderOutput, UserFontPayload } from '../../../pdf/worker/messages';
import type { RenderClient } from '../../../pdf/worker/renderClient';
import { renderWithRetry as retrying } from '../../../pdf/worker/renderWithRetry';
import { createSharedRenderClient } from '../../../pdf/worker/sharedClient';
import { keepingRenders } from '../../../pdf/worker/keptRenders';
import { takeRenderWorker } from '../../../pdf/worker/earlyRenderWorker';

interface LibraryFont {
  face: string;
  weight: number;
  style: string;
  sha256: string;
}

export interface FontLibrary {
  listUserFonts(includeHidden?: boolean): Promise<LibraryFont[]>;
  getUserFontBytes(sha256: string): Promise<Uint8Array>;
}

/** Loads a user font by content name from the library, hidden fonts included. */
export function fontLoaderFor(library: FontLibrary) {
  return async (sha256: string): Promise<UserFontPayload> => {
    const fonts = await library.listUserFonts(true);
    const found = fonts.find((f) => f.sha256 === sha256);
    if (!found) throw new Error(FONT_NOT_IN_LIBRARY_MESSAGE);
    const bytes = await library.getUserFontBytes(sha256);
    return { face: found.face, weight: found.weight, italic: found.style === 'italic', sha256, bytes };
  };
}

let shared: RenderClient | null = null;
let jobIds = 0;

export function getRenderClient(): RenderClient {
  if (!shared) {
    shared = keepingRenders(
      createSharedRenderClient({
        loadFont: fontLoaderFor(api as unknown as FontLibrary),
        createWorker: takeRenderWorker,
      }),
    );
  }
  return shared;
}

/** 1, 2, 3, ... for the life of the page. */
export const nextRenderJobId = (): number => {
  jobIds += 1;
  return jobIds;
};

export function renderWithRetry(model: InvoiceDocModel, prefs: RenderPrefs): Promise<RenderOutput> {
  return retrying(getRenderClient(), model, prefs, nextRenderJobId);
}

/** The preferences an invoice renders with: its own frozen text, else the settings' default. */
export function effectiveRenderPrefs(invoice: Pick<Invoice, 'renderPrefs'>, settings: Pick<Settings, 'renderPrefs'> | null | undefined): RenderPrefs {
  const own = (invoice.renderPrefs ?? '').trim();
  return parseRenderPrefs(own !== '' ? own : settings?.renderPrefs ?? '');
}

/** Renders a stored invoice with its effective preferences (a bank passed by the screen replaces its snapshot). */
export async function renderInvoiceRecord(invoice: Invoice, settings: Settings, bank?: BankAccount | null): Promise<RenderOutput> {
  const prefs = effectiveRenderPrefs(invoice, settings);
  const model = await buildStoredInvoiceModel(invoice, settings, (path) => api.readAssetDataUri(path), undefined, bank);
  return renderWithRetry(model, prefs);
}
