// The issued invoice's actions above the read-only form: a warning while its PDF is not archived,
// the export's progress and outcome, and export, "Duplicate as new" and "New invoice".

import { ActionableNotification, Button } from '@carbon/react';
import { useEffect, useRef } from 'react';
import { placeFocusWhenReady } from '../../app/focusPlacement';
import type { Invoice } from '../../app/records';
import type { ExportMode } from '../../pdf/export/exportFileName';
import { ExportNoticeBoundary, requestKey } from '../invoices/ExportNoticeBoundary';
import { ExportFeedback } from '../shared/export/ExportFeedback';
import { ExportPdfMenu } from '../shared/export/ExportPdfMenu';
import type { ExportController } from '../shared/export/useExportController';
import { archiveWarningText } from './issuedArchive';

export interface IssuedInvoiceActionsProps {
  /** The invoice as issued, with its archive fields once its PDF is archived. */
  issued: Invoice;
  /** The last archive attempt's error. */
  archiveError: string | null;
  archiving: boolean;
  exportCtl: ExportController;
  busy: boolean;
  onArchiveAgain: () => void;
  /** The mode of each export started here becomes the editor's. */
  onExportModeChange: (mode: ExportMode) => void;
  onDuplicate: () => void;
  onNewInvoice: () => void;
}

export function IssuedInvoiceActions({
  issued, archiveError, archiving, exportCtl, busy, onArchiveAgain, onExportModeChange, onDuplicate, onNewInvoice,
}: IssuedInvoiceActionsProps) {
  // Drawn when the invoice has just been issued: the form the focus was in is read-only now, so
  // the focus goes to the first action (once the export that issuing started lets it work).
  const section = useRef<HTMLElement>(null);
  useEffect(() => {
    const first = section.current?.querySelector<HTMLElement>('button');
    if (first) placeFocusWhenReady(first);
  }, []);
  const archiveWarning = archiveWarningText(issued, archiveError);
  return (
    <section ref={section} className="tovrin-editor__issued" aria-label="Issued invoice actions">
      {archiveWarning !== null ? (
        <ActionableNotification
          kind="warning"
          role="alert"
          inline
          lowContrast
          hideCloseButton
          title="Issued — PDF not archived yet"
          subtitle={archiveWarning}
          actionButtonLabel={archiving ? 'Archiving…' : 'Render & archive'}
          onActionButtonClick={() => {
            if (!archiving) onArchiveAgain();
          }}
        />
      ) : null}
      <ExportNoticeBoundary key={requestKey(exportCtl.request)} saved={Boolean(exportCtl.result?.path)}>
        <ExportFeedback controller={exportCtl} />
      </ExportNoticeBoundary>
      <div className="tovrin-actions">
        <ExportPdfMenu disabled={busy} onExport={(m) => {
            onExportModeChange(m);
            void exportCtl.start({ invoice: issued, mode: m, source: 'original' });
          }} />
        <Button kind="secondary" disabled={busy} onClick={onDuplicate}>
          Duplicate as new
        </Button>
        <Button kind="tertiary" disabled={busy} onClick={onNewInvoice}>
          New invoice
        </Button>
      </div>
    </section>
  );
}
