// The image-only assembly: a flattened file is a picture of the invoice, page by page, at the
// size of the pages it was drawn from. Checked with the standard tools, as a user's viewer sees it.
import { beforeAll, describe, expect, it } from 'vitest';
import { renderInvoicePdf } from '../../../src/pdf/assembly/renderInvoicePdf';
import { selfTestFixtures } from '../../../src/pdf/fixtures/selftestFixtures';
import { assembleImagePdf } from '../../../src/pdf/worker/imagePdf';
import { fonts } from '../setup';
import { inkRatio, pageJpeg, pageSizes, pdfText } from '../../../scripts/popplerFacts.mjs';

beforeAll(fonts);

describe('image-only assembly', () => {
  it.each(selfTestFixtures().map((f) => [f.label, f] as const))('%s: same pages, same sizes, a picture on each', async (_label, fixture) => {
    const original = (await renderInvoicePdf({ model: fixture.model, prefs: fixture.prefs })).bytes;
    const sizes = pageSizes(original);
    const pages = sizes.map((size, i) => {
      const [widthPt, heightPt] = size.split(' x ').map(Number);
      return { jpeg: pageJpeg(original, i + 1), widthPt, heightPt };
    });
    const flat = await assembleImagePdf(pages, fixture.invoiceNumber);
    expect(pageSizes(flat)).toEqual(sizes);
    expect(sizes[0]).toBe(fixture.prefs.pageSize === 'A4' ? '595.28 x 841.89' : '612 x 792');
    expect(inkRatio(flat, 1)).toBeGreaterThan(0.003);
    expect(pdfText(flat).trim()).toBe('');
  });
});
