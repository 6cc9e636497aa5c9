// A render that tries again, with a new job id, when a newer request superseded it.

import type { InvoiceDocModel } from '../model/docModel';
import type { RenderPrefs } from '../model/renderPrefs';
import { Superseded } from './errors';
import type { RenderOutput } from './messages';
import type { RenderClient } from './renderClient';

export const RENDER_ATTEMPTS = 5;

export async function renderWithRetry(
  client: RenderClient,
  model: InvoiceDocModel,
  prefs: RenderPrefs,
  nextId: () => number,
): Promise<RenderOutput> {
  for (let attempt = 1; ; attempt += 1) {
    try {
      return await client.render({ id: nextId(), model, prefs });
    } catch (e) {
      if (!(e instanceof Superseded) || attempt >= RENDER_ATTEMPTS) throw e;
    }
  }
}
