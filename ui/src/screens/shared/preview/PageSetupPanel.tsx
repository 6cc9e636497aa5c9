// Page setup beside the preview: template, page size, margins, the logo of an opt-in template,
// and "Save as default".

import { Button, FormLabel, Select, SelectItem, Toggle } from '@carbon/react';
import { useEffect, useState } from 'react';
import { api } from '../../../app/api';
import { errorMessage } from '../../../app/bridge';
import type { Settings } from '../../../app/records';
import { parseRenderPrefs, renderPrefsText, type MarginsId, type PageSizeId, type RenderPrefs } from '../../../pdf/model/renderPrefs';
import { useOnePress, type PressEvent } from '../press/useOnePress';
import { selectedEntry, TemplatePicker } from './TemplatePicker';
import './preview.scss';

export const PAGE_SIZE_OPTIONS: ReadonlyArray<{ id: PageSizeId; label: string }> = [
  { id: 'A4', label: 'A4' },
  { id: 'LETTER', label: 'US Letter' },
];

export const MARGIN_OPTIONS: ReadonlyArray<{ id: MarginsId; label: string }> = [
  { id: 'template', label: 'Template default' },
  { id: 'narrow', label: 'Narrow (0.5″)' },
  { id: 'normal', label: 'Normal (0.75″)' },
];

/** Whether the preferences equal the saved default (both normalised). */
export const isSavedDefault = (prefs: RenderPrefs, settings: Pick<Settings, 'renderPrefs'> | null): boolean =>
  renderPrefsText(parseRenderPrefs(renderPrefsText(prefs))) === renderPrefsText(parseRenderPrefs(settings?.renderPrefs ?? ''));

/** The preferences with the logo toggle of an opt-in template set. */
export function withLogoShown(prefs: RenderPrefs, show: boolean): RenderPrefs {
  return { ...prefs, logo: { ...(prefs.logo ?? {}), show } };
}

export interface PageSetupPanelProps {
  prefs: RenderPrefs;
  onChange: (prefs: RenderPrefs) => void;
  settings: Settings;
  /** The save stored `settings`, taking the page setup `sent`. */
  onSaved: (settings: Settings, sent: RenderPrefs) => void;
  /** The whole panel is disabled, its template button too (the invoice is issued, or being issued). */
  disabled?: boolean;
  /** Saves the settings (the bridge's `saveSettings` by default). */
  saveSettings?: (settings: Settings) => Promise<Settings>;
}

export function PageSetupPanel({ prefs, onChange, settings, onSaved, disabled = false, saveSettings = api.saveSettings }: PageSetupPanelProps) {
  const [pickerOpen, setPickerOpen] = useState(false);
  const press = useOnePress();
  const saving = press.busy;
  const [error, setError] = useState<string | null>(null);
  // The record as the last save stored it, until the settings given here catch up with it: the
  // button shows "Saved as default" from the answer on, not only once the settings are read again.
  const [stored, setStored] = useState<Settings | null>(null);
  useEffect(() => setStored(null), [settings]);
  const entry = selectedEntry(prefs.templateId);
  const saved = isSavedDefault(prefs, stored ?? settings);

  const saveDefault = (event?: PressEvent['event']) =>
    press.run(async () => {
      setError(null);
      try {
        const next = await saveSettings({ ...settings, renderPrefs: renderPrefsText(prefs) });
        setStored(next);
        onSaved(next, prefs);
        return true;
      } catch (e) {
        setError(errorMessage(e));
        return false;
      }
    }, { event, payload: renderPrefsText(prefs) });

  return (
    <div className="tovrin-page-setup">
      <div>
        <FormLabel id="tovrin-page-setup-template">Template</FormLabel>
        <div>
          <Button kind="tertiary" size="md" aria-describedby="tovrin-page-setup-template" disabled={disabled} onClick={() => setPickerOpen(true)}>
            {entry.name}
          </Button>
        </div>
      </div>
      <Select id="tovrin-page-size" labelText="Page size" value={prefs.pageSize} disabled={disabled} onChange={(e) => onChange({ ...prefs, pageSize: e.target.value as PageSizeId })}>
        {PAGE_SIZE_OPTIONS.map((o) => (
          <SelectItem key={o.id} value={o.id} text={o.label} />
        ))}
      </Select>
      <Select id="tovrin-margins" labelText="Margins" value={prefs.margins} disabled={disabled} onChange={(e) => onChange({ ...prefs, margins: e.target.value as MarginsId })}>
        {MARGIN_OPTIONS.map((o) => (
          <SelectItem key={o.id} value={o.id} text={o.label} />
        ))}
      </Select>
      {entry.logoMode === 'opt-in' ? (
        <Toggle
          id="tovrin-page-setup-logo"
          labelText="Logo"
          labelA="Hidden"
          labelB="Shown above the title"
          toggled={prefs.logo?.show === true}
          disabled={disabled}
          onToggle={(on: boolean) => onChange(withLogoShown(prefs, on))}
        />
      ) : null}
      <div>
        <Button kind="secondary" size="md" disabled={disabled || saved || saving} onClick={saveDefault}>
          {saving ? 'Saving…' : saved ? 'Saved as default' : 'Save as default'}
        </Button>
        <p className={error ? 'tovrin-page-setup__error' : 'tovrin-muted'} role={error ? 'alert' : undefined}>
          {error ?? 'This choice is frozen into each invoice when it is issued.'}
        </p>
      </div>
      <TemplatePicker
        open={pickerOpen}
        selectedId={prefs.templateId}
        isSavedDefault={saved}
        saving={saving}
        error={error}
        disabled={disabled}
        onSelect={(id) => onChange({ ...prefs, templateId: id })}
        onSaveDefault={saveDefault}
        onClose={() => setPickerOpen(false)}
      />
    </div>
  );
}
