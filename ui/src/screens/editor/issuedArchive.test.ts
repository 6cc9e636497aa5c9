// The issued view's "not archived yet" warning follows the invoice, whichever step archived it.
import { describe, expect, it } from 'vitest';
import type { Invoice } from '../../app/records';
import { archiveWarningText, withArchivedInvoice } from './issuedArchive';

const issued = { id: 7, number: '7/2026', archivedPdfSha256: null } as Invoice;
const archived = { ...issued, archivedPdfSha256: 'ab12', archivedFingerprint: 'f1' } as Invoice;

describe('the archive warning', () => {
  it('is shown with the last archive error while the invoice has no archived PDF', () => {
    expect(archiveWarningText(issued, 'The PDF could not be archived: No space left on device')).toBe(
      'The PDF could not be archived: No space left on device The invoice is safe; it is not issued again. You can still export.',
    );
    expect(archiveWarningText(issued, null)).toMatch(/^The PDF was not archived\. /);
  });

  it('goes once an export (or "Render & archive") reports the invoice archived', () => {
    const shown = withArchivedInvoice(issued, archived);
    expect(shown).toBe(archived);
    expect(archiveWarningText(shown!, 'The PDF could not be archived: No space left on device')).toBeNull();
  });

  it('a report after the screen moved on leaves the new screen as it is', () => {
    expect(withArchivedInvoice(null, archived)).toBeNull();
    const other = { ...issued, id: 8 } as Invoice;
    expect(withArchivedInvoice(other, archived)).toBe(other);
  });
});
