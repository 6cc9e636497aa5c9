// The editor's head: the title, the draft's save status and the toolbar (theme, drafts, shortcuts,
// discard, save, "Issue & export" with its format), and why the invoice cannot be issued yet.

import { Button, IconButton, InlineLoading, Tag, Toggle } from '@carbon/react';
import { Keyboard } from '@carbon/icons-react';
import type { Invoice } from '../../app/records';
import type { ThemeId } from '../../app/theme';
import type { ExportMode } from '../../pdf/export/exportFileName';
import { ExportFormatChooser } from '../shared/export/ExportPdfMenu';
import { useOnePress } from '../shared/press/useOnePress';
import type { DraftSaveState } from './draftAutosave';
import { saveTimeText } from './editorForm';

export interface EditorToolbarProps {
  issued: Invoice | null;
  /** The next invoice number, once known. */
  number: string | null;
  theme?: ThemeId;
  onToggleTheme?: () => void;
  busy: boolean;
  issuing: boolean;
  saveState: DraftSaveState;
  needsSave: boolean;
  /** The form differs from the one the screen started from. */
  changed: boolean;
  draftCount: number;
  exportMode: ExportMode;
  onExportModeChange: (mode: ExportMode) => void;
  /** Why the invoice cannot be issued as it stands, or null. */
  renderBlock: string | null;
  onOpenDrafts: () => void;
  onOpenShortcuts: () => void;
  /** Asks, then discards; a press counts as running until its promise settles. */
  onDiscard: () => unknown;
  onSaveDraft: () => void;
  onIssue: () => void;
}

export function EditorToolbar({
  issued, number, theme, onToggleTheme, busy, issuing, saveState, needsSave, changed, draftCount, exportMode, onExportModeChange,
  renderBlock, onOpenDrafts, onOpenShortcuts, onDiscard, onSaveDraft, onIssue,
}: EditorToolbarProps) {
  // One question per press of "Discard draft".
  const discarding = useOnePress();
  let status: React.ReactNode = null;
  if (saveState.saving) status = <InlineLoading description="Saving draft…" />;
  else if (needsSave) status = <Tag type="warm-gray" size="sm">Unsaved changes</Tag>;
  else if (saveState.savedAt && !issued) status = <span className="tovrin-muted">{`Draft saved ${saveTimeText(saveState.savedAt)}`}</span>;

  return (
    <header className="tovrin-editor__header">
      <div>
        <h1 className="tovrin-page__title" tabIndex={-1}>{issued ? `Invoice ${issued.number}` : 'New invoice'}</h1>
        <p className="tovrin-muted">
          {issued ? (
            'Issued and read-only. Use the actions below to continue.'
          ) : (
            <>
              Next number: <strong>{number ?? '—'}</strong>
            </>
          )}
        </p>
      </div>
      <div className="tovrin-editor__actions">
        {onToggleTheme ? (
          <Toggle
            id="editor-dark-mode"
            size="sm"
            labelText="Dark mode"
            labelA="Off"
            labelB="On"
            toggled={theme === 'g100'}
            onToggle={() => onToggleTheme()}
            disabled={busy}
          />
        ) : null}
        <span className="tovrin-editor__status" aria-live="polite">
          {status}
        </span>
        {draftCount > 0 ? (
          <Button kind="ghost" size="sm" disabled={busy} onClick={onOpenDrafts}>
            {`Drafts (${draftCount})`}
          </Button>
        ) : null}
        <IconButton kind="ghost" size="sm" label="Keyboard shortcuts (?)" disabled={busy} onClick={onOpenShortcuts}>
          <Keyboard />
        </IconButton>
        {!issued && (changed || saveState.draftId !== null) ? (
          <Button kind="ghost" size="sm" disabled={busy || discarding.busy} onClick={(e: React.MouseEvent) => discarding.run(onDiscard, { event: e })}>
            Discard draft
          </Button>
        ) : null}
        {!issued ? (
          <>
            <Button kind="secondary" size="sm" disabled={busy || !changed} onClick={onSaveDraft}>
              Save draft
            </Button>
            <span className="tovrin-editor__issue">
              <Button
                size="sm"
                title={`Issues the invoice and exports the ${exportMode} PDF`}
                disabled={busy || renderBlock !== null}
                onClick={onIssue}
              >
                {issuing ? 'Issuing…' : 'Issue & export'}
              </Button>
              <ExportFormatChooser mode={exportMode} onChange={onExportModeChange} disabled={busy} />
            </span>
          </>
        ) : null}
      </div>
      {renderBlock ? (
        <p className="tovrin-editor__blocked" role="alert">
          {renderBlock}
        </p>
      ) : null}
    </header>
  );
}
