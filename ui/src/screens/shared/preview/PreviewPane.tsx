// The live preview beside the editor's form: status chips, the layout findings, the viewer and a
// larger "Focus preview" dialog.

import { Button, InlineNotification, ModalBody, ModalHeader, Tag, Toggletip, ToggletipButton, ToggletipContent } from '@carbon/react';
import { Maximize } from '@carbon/icons-react';
import { useState } from 'react';
import type { Finding } from '../../../pdf/audit/audit';
import type { RenderMode } from '../../../pdf/worker/renderClient';
import { AppComposedDialog } from '../dialog/AppComposedDialog';
import { PdfViewer } from './PdfViewer';
import { issuesLabel } from './previewText';
import './preview.scss';

export interface PreviewPaneProps {
  bytes: Uint8Array | null;
  pages?: number;
  issues?: readonly Finding[];
  rendering?: boolean;
  mode?: RenderMode;
  error?: string | null;
  /** Called when the focus dialog opens or closes. */
  onFocus?: (open: boolean) => void;
}

export function PreviewPane({ bytes, pages, issues = [], rendering = false, mode = 'worker', error = null, onFocus }: PreviewPaneProps) {
  const [focused, setFocused] = useState(false);
  const setFocus = (open: boolean) => {
    setFocused(open);
    onFocus?.(open);
  };
  return (
    <section className="tovrin-preview" aria-label="Invoice preview">
      <div className="tovrin-preview__bar">
        <div className="tovrin-preview__chips">
          {rendering ? <Tag type="blue" size="sm">Rendering…</Tag> : null}
          {mode === 'main' ? <Tag type="warm-gray" size="sm">Preview paused while typing</Tag> : null}
          {issues.length > 0 ? (
            <Toggletip align="bottom-left">
              <ToggletipButton label="Show layout issues">
                <span className="tovrin-preview__issues-button">{issuesLabel(issues)}</span>
              </ToggletipButton>
              <ToggletipContent>
                <ul className="tovrin-preview__issues">
                  {issues.map((f, i) => (
                    <li key={i}>
                      <Tag type={f.severity === 'error' ? 'red' : 'gray'} size="sm">{f.code}</Tag>
                      <span className="tovrin-muted">Page {f.page}</span> {f.message}
                    </li>
                  ))}
                </ul>
              </ToggletipContent>
            </Toggletip>
          ) : null}
        </div>
        <Button kind="ghost" size="sm" renderIcon={Maximize} disabled={!bytes} onClick={() => setFocus(true)}>
          Focus preview
        </Button>
      </div>
      {error ? <InlineNotification kind="error" lowContrast hideCloseButton title="Preview failed" subtitle={error} /> : null}
      {bytes ? (
        <PdfViewer bytes={bytes} expectedPages={pages} />
      ) : (
        <div className="tovrin-empty">{rendering ? 'Rendering the first preview…' : 'The preview appears here.'}</div>
      )}
      <AppComposedDialog open={focused} title="Invoice preview" size="lg" onClose={() => setFocus(false)} className="tovrin-preview__focus">
        <ModalHeader title="Invoice preview" />
        <ModalBody>{focused && bytes ? <PdfViewer bytes={bytes} expectedPages={pages} /> : null}</ModalBody>
      </AppComposedDialog>
    </section>
  );
}
