// The editor's right column, kept in view while the form scrolls: the page setup and the live preview.

import type { Settings } from '../../app/records';
import type { RenderPrefs } from '../../pdf/model/renderPrefs';
import { PageSetupPanel } from '../shared/preview/PageSetupPanel';
import { PreviewPane } from '../shared/preview/PreviewPane';
import type { LivePreview } from './useLivePreview';

export interface EditorPreviewProps {
  preview: LivePreview;
  prefs: RenderPrefs;
  onPrefsChange: (prefs: RenderPrefs) => void;
  settings: Settings;
  /** "Save as default" stored the page setup `sent`. */
  onSettingsSaved: (sent: RenderPrefs) => void;
  disabled: boolean;
}

export function EditorPreview({ preview, prefs, onPrefsChange, settings, onSettingsSaved, disabled }: EditorPreviewProps) {
  return (
    <aside className="tovrin-editor__preview" aria-label="Preview">
      <h2 className="tovrin-section-title">Preview</h2>
      <PageSetupPanel prefs={prefs} onChange={onPrefsChange} settings={settings} onSaved={(_stored, sent) => onSettingsSaved(sent)} disabled={disabled} />
      <div className="tovrin-editor__pane">
        <PreviewPane
          bytes={preview.bytes}
          pages={preview.pages}
          issues={preview.issues}
          rendering={preview.rendering}
          mode={preview.mode}
          error={preview.error}
        />
      </div>
    </aside>
  );
}
