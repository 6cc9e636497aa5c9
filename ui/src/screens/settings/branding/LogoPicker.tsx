// Imports, previews, describes and removes the business logo.
import { Button, InlineLoading, InlineNotification, RadioButton, RadioButtonGroup } from '@carbon/react';
import { useState } from 'react';
import { api } from '../../../app/api';
import { errorMessage } from '../../../app/bridge';
import { openDialog } from '../../../app/plugins';
import type { Settings } from '../../../app/records';
import { useToast } from '../../../app/ToastProvider';
import { loadLogoUris, parseLogoMeta, resolveIncludesName } from '../../../pdf/logo/logoInfo';
import { useOnePress } from '../../shared/press/useOnePress';
import { chosenPath } from './AssetPicker';
import { describeLogo } from './describeLogo';
import { useLatestAnswer } from './useLatestAnswer';
import './LogoPicker.scss';

export type LogoFields = Pick<Settings, 'logoPath' | 'logoOriginalPath' | 'logoKnockoutPath' | 'logoMeta' | 'logoIncludesName'>;

export interface LogoPickerProps {
  idPrefix: string;
  value: LogoFields;
  onChange: (changed: Partial<LogoFields>) => void;
  disabled?: boolean;
}

const LOGO_FILTER = { name: 'Images', extensions: ['png', 'jpg', 'jpeg', 'webp'] };

export const REMOVED_LOGO: LogoFields = {
  logoPath: null,
  logoOriginalPath: null,
  logoKnockoutPath: null,
  logoMeta: '',
  logoIncludesName: 'auto',
};

const INCLUDES_NAME = [
  { value: 'auto', label: 'Automatic' },
  { value: 'yes', label: 'Yes' },
  { value: 'no', label: 'No' },
] as const;

export function LogoPicker({ idPrefix, value, onChange, disabled = false }: LogoPickerProps) {
  const toast = useToast();
  const [importing, setImporting] = useState(false);
  const { logoPath, logoKnockoutPath } = value;
  const previews = useLatestAnswer(
    `${logoPath ?? ''}\n${logoKnockoutPath ?? ''}`,
    logoPath ? () => loadLogoUris({ logoPath, logoKnockoutPath }, (p) => api.readAssetDataUri(p)) : null,
  );
  const meta = parseLogoMeta(value.logoMeta);
  const hasLogo = Boolean(logoPath);
  const removing = useOnePress();
  const busy = disabled || importing || removing.busy;

  const choose = async () => {
    try {
      const path = chosenPath(await openDialog({ multiple: false, directory: false, filters: [LOGO_FILTER] }));
      if (!path) return;
      setImporting(true);
      const paths = await api.importLogo(path);
      onChange({
        logoPath: paths.printPath,
        logoOriginalPath: paths.originalPath,
        logoKnockoutPath: paths.knockoutPath,
        logoMeta: JSON.stringify(paths.metrics),
      });
    } catch (e) {
      toast.error('Could not use that logo', errorMessage(e));
    } finally {
      setImporting(false);
    }
  };

  const remove = async () => {
    try {
      await api.removeLogo();
      onChange(REMOVED_LOGO);
    } catch (e) {
      toast.error('Could not use that logo', errorMessage(e));
    }
  };

  const uris = previews.value;
  const loaded = uris !== null;
  return (
    <div className="tovrin-stack">
      <p className="tovrin-muted">Vendor logo (PNG, JPEG or WebP). A transparent PNG works best.</p>
      {hasLogo ? (
        <div className="tovrin-logo-preview">
          <figure className="tovrin-logo-preview__item">
            <div className="tovrin-logo-preview__surface tovrin-logo-preview__surface--light">
              {uris ? (
                <img src={uris.printUri} alt="Logo on a white background" />
              ) : (
                previews.loading && <InlineLoading description="Loading" />
              )}
            </div>
            <figcaption className="tovrin-muted">On white</figcaption>
          </figure>
          <figure className="tovrin-logo-preview__item">
            <div className="tovrin-logo-preview__surface tovrin-logo-preview__surface--dark">
              {!uris ? (
                previews.loading && <InlineLoading description="Loading" />
              ) : uris.knockoutUri ? (
                <img src={uris.knockoutUri} alt="White logo on a dark background" />
              ) : (
                <span className="tovrin-logo-preview__chip">
                  <img src={uris.printUri} alt="Logo on a white chip over a dark background" />
                </span>
              )}
            </div>
            <figcaption className="tovrin-muted">{loaded && !uris.knockoutUri ? 'On dark (white chip)' : 'On dark'}</figcaption>
          </figure>
        </div>
      ) : importing ? (
        <InlineLoading description="Importing" />
      ) : (
        <p className="tovrin-muted">No logo selected</p>
      )}
      {hasLogo && meta && <p className="tovrin-logo-description">{describeLogo(meta)}</p>}
      {hasLogo && meta?.opaqueBackground && (
        <InlineNotification
          kind="warning"
          lowContrast
          hideCloseButton
          title="Solid background"
          subtitle="This logo has a solid background. A transparent PNG gives better results on coloured templates."
        />
      )}
      <div className="tovrin-header-action">
        <Button kind="tertiary" size="sm" disabled={busy} onClick={() => void choose()}>
          {hasLogo ? 'Replace logo' : 'Choose image'}
        </Button>
        {hasLogo && (
          <Button kind="ghost" size="sm" disabled={busy} onClick={(e: React.MouseEvent) => removing.run(remove, { event: e })}>
            Remove
          </Button>
        )}
        {hasLogo && importing && <InlineLoading description="Importing" />}
      </div>
      {hasLogo && (
        <RadioButtonGroup
          legendText="Logo already includes the business name"
          name={`${idPrefix}-logoIncludesName`}
          orientation="horizontal"
          valueSelected={value.logoIncludesName}
          helperText={`Automatic treats ${
            resolveIncludesName('auto', meta?.kind ?? '') ? 'this logo as including the name' : 'this logo as a mark without the name'
          }.`}
          onChange={(v) => onChange({ logoIncludesName: String(v) })}
        >
          {INCLUDES_NAME.map((o) => (
            <RadioButton key={o.value} id={`${idPrefix}-lin-${o.value}`} labelText={o.label} value={o.value} />
          ))}
        </RadioButtonGroup>
      )}
    </div>
  );
}
