// The export notices of a screen: the flatten modal with its progress and failure, the loading
// line of a searchable export, an inline error, and the result with "Open file" and
// "Show in folder".

import { ActionableNotification, Button, InlineLoading, InlineNotification, ProgressBar } from '@carbon/react';
import { useState } from 'react';
import { api } from '../../../app/api';
import { errorMessage } from '../../../app/bridge';
import { busyText, EXPORT_FAILED_TITLE, flattenProgressText, FLATTEN_FAILED_SUFFIX, FLATTEN_FAILED_TITLE } from './exportText';
import type { ExportController } from './useExportController';
import { AppDialog } from '../dialog/AppDialog';

export interface ExportFeedbackProps {
  controller: Pick<ExportController, 'busy' | 'progress' | 'request' | 'error' | 'result' | 'cancel' | 'retry' | 'exportSearchableInstead' | 'dismiss'>;
  /** Opens or reveals a written file (the bridge's commands by default). */
  openFile?: (path: string) => Promise<unknown>;
  revealInFolder?: (path: string) => Promise<unknown>;
}

export function ExportFeedback({ controller: c, openFile = api.openFile, revealInFolder = api.revealInFolder }: ExportFeedbackProps) {
  const [openError, setOpenError] = useState<string | null>(null);
  const flattening = c.request?.mode === 'flattened' && c.busy;
  const flattenFailed = Boolean(c.error?.flatten);
  const progress = flattenProgressText(c.progress);

  const open = (fn: (path: string) => Promise<unknown>) => {
    if (!c.result) return;
    setOpenError(null);
    fn(c.result.path).catch((e) => setOpenError(errorMessage(e)));
  };

  return (
    <div className="tovrin-export-feedback">
      <AppDialog
        open={flattening || flattenFailed}
        modalHeading="Flattened PDF"
        modalLabel="Export"
        preventCloseOnClickOutside
        passiveModal={!flattenFailed}
        onClose={() => (flattenFailed ? c.dismiss() : c.cancel())}
        primaryButtonText={flattenFailed ? 'Retry' : undefined}
        secondaryButtons={flattenFailed ? [
          { buttonText: 'Close', onClick: () => c.dismiss() },
          { buttonText: 'Export searchable instead', onClick: () => c.exportSearchableInstead() },
        ] : undefined}
        onRequestSubmit={() => c.retry()}
        size="sm"
      >
        {flattenFailed ? (
          <InlineNotification
            kind="error"
            lowContrast
            hideCloseButton
            title={FLATTEN_FAILED_TITLE}
            subtitle={`${c.error?.message ?? ''}${FLATTEN_FAILED_SUFFIX}`}
          />
        ) : (
          <div className="tovrin-stack">
            <ProgressBar
              label={progress.label}
              value={progress.value}
              max={progress.max}
              helperText="Each page is drawn at 300 DPI; this takes a few seconds per page."
            />
            <div className="tovrin-actions">
              <Button kind="secondary" size="sm" onClick={() => c.cancel()}>
                Cancel
              </Button>
            </div>
          </div>
        )}
      </AppDialog>

      {c.busy && c.request?.mode !== 'flattened' ? <InlineLoading description={busyText(c.progress)} /> : null}

      {c.error && !c.error.flatten ? (
        <ActionableNotification
          kind="error"
          role="alert"
          inline
          lowContrast
          title={EXPORT_FAILED_TITLE}
          subtitle={c.error.message}
          actionButtonLabel="Retry"
          onActionButtonClick={() => c.retry()}
          onClose={() => { c.dismiss(); return true; }}
        />
      ) : null}

      {c.result ? (
        <div className="tovrin-stack tovrin-export-result">
          <InlineNotification
            kind="success"
            lowContrast
            title={`Saved to ${c.result.path}`}
            subtitle={c.result.identicalToIssued === true ? 'The layout is identical to the issued invoice.' : undefined}
            onClose={() => { c.dismiss(); return true; }}
          />
          <div className="tovrin-row-gap">
            <Button kind="tertiary" size="sm" onClick={() => open(openFile)}>
              Open file
            </Button>
            <Button kind="ghost" size="sm" onClick={() => open(revealInFolder)}>
              Show in folder
            </Button>
          </div>
          {openError ? <InlineNotification kind="error" lowContrast title="Could not open the file" subtitle={openError} onClose={() => { setOpenError(null); return true; }} /> : null}
          {c.result.identicalToIssued === false ? (
            <InlineNotification
              kind="warning"
              lowContrast
              hideCloseButton
              title="Layout differs from the issued invoice"
              subtitle="The current template lays this invoice out differently from the PDF issued. The archived original is unchanged; use Export PDF to get it."
            />
          ) : null}
          {c.result.archiveError ? (
            <InlineNotification kind="warning" lowContrast hideCloseButton title="This invoice is still not archived" subtitle={c.result.archiveError} />
          ) : null}
        </div>
      ) : null}
    </div>
  );
}
