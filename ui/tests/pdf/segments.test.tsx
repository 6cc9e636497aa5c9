// A long invoice is handed to the renderer as pages already split. The pages
// must be exactly those the renderer's own pagination gives, and the same bytes on a second render.
import { beforeAll, describe, expect, it } from 'vitest';
import { Document } from '@react-pdf/renderer';
import { renderInvoicePdf, frameForPrefs } from '../../src/pdf/assembly/renderInvoicePdf';
import { PageFrames } from '../../src/pdf/assembly/chrome';
import { renderCore } from '../../src/pdf/audit/renderCore';
import { fixtureInvoice } from '../../src/pdf/fixtures/selftestFixtures';
import { buildInvoiceDocModel } from '../../src/pdf/model/docModel';
import { defaultRenderPrefs } from '../../src/pdf/model/renderPrefs';
import { setActiveScale, DEFAULT_SCALE } from '../../src/pdf/model/typography';
import { lookupTemplate } from '../../src/pdf/templates/registry';
import { fonts } from './setup';

beforeAll(fonts);

async function unsplit(templateId: string, model: ReturnType<typeof buildInvoiceDocModel>, prefs: ReturnType<typeof defaultRenderPrefs>) {
  const template = lookupTemplate(templateId);
  const frame = frameForPrefs(prefs);
  setActiveScale(template.roles);
  try {
    const plan = template.plan?.(model, frame, null, prefs);
    return await renderCore(
      <Document>
        <PageFrames model={model} frame={frame} template={template} logo={null} prefs={prefs} plan={plan} />
      </Document>,
      { frame, closingId: 'closing' },
    );
  } finally {
    setActiveScale(DEFAULT_SCALE);
  }
}

describe('long invoices handed over as split pages', () => {
  it.each([
    ['classic', 'A4', 70, true],
    ['classic', 'LETTER', 100, false],
    ['linea', 'A4', 80, true],
    ['serenity', 'LETTER', 70, false],
    ['purple-pop', 'A4', 70, true],
    ['citrus-split', 'LETTER', 70, true],
  ] as const)('%s on %s with %i lines lays out the pages of one long page element', async (templateId, pageSize, lines, registered) => {
    const model = buildInvoiceDocModel({ invoice: fixtureInvoice('SEG/1', lines, registered), appVersion: 'test' });
    const prefs = { ...defaultRenderPrefs(), templateId, pageSize };
    const split = await renderInvoicePdf({ model, prefs });
    const whole = await unsplit(templateId, model, prefs);
    expect(split.pages).toBeGreaterThan(3);
    expect(split.issues.filter((i) => i.severity === 'error')).toEqual([]);
    expect(split.pages).toBe(whole.pages);
    expect(split.fingerprint).toBe(whole.fingerprint);
    const again = await renderInvoicePdf({ model, prefs });
    expect(Buffer.from(again.bytes).equals(Buffer.from(split.bytes))).toBe(true);
  }, 240_000);
});
