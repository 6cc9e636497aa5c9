// Chooses, previews and clears a stored image (the signature).
import { Button, InlineLoading } from '@carbon/react';
import { useState } from 'react';
import { api } from '../../../app/api';
import { errorMessage } from '../../../app/bridge';
import { openDialog } from '../../../app/plugins';
import { useLatestAnswer } from './useLatestAnswer';
import './AssetPicker.scss';

export interface AssetPickerProps {
  kind: string;
  label: string;
  value: string | null;
  onChange: (path: string | null) => void;
  disabled?: boolean;
}

export const IMAGE_FILTER = { name: 'Images', extensions: ['png', 'jpg', 'jpeg'] };

/** The single path a one-file open dialog answered, or null when the user cancelled. */
export const chosenPath = (answer: string | string[] | null): string | null =>
  Array.isArray(answer) ? (answer[0] ?? null) : answer;

export function AssetPicker({ kind, label, value, onChange, disabled = false }: AssetPickerProps) {
  const [importing, setImporting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const preview = useLatestAnswer(value ?? '', value ? () => api.readAssetDataUri(value) : null);

  const choose = async () => {
    setError(null);
    try {
      const path = chosenPath(await openDialog({ multiple: false, directory: false, filters: [IMAGE_FILTER] }));
      if (!path) return;
      setImporting(true);
      onChange(await api.importAsset(path, kind));
    } catch (e) {
      setError(errorMessage(e));
    } finally {
      setImporting(false);
    }
  };

  return (
    <div className="tovrin-asset-picker">
      <p className="tovrin-muted">{label}</p>
      <div className="tovrin-asset-picker__preview">
        {importing ? (
          <InlineLoading description="Importing" />
        ) : preview.value ? (
          <img className="tovrin-asset-picker__image" src={preview.value} alt={label} />
        ) : value && preview.loading ? (
          <InlineLoading description="Loading" />
        ) : (
          <span className="tovrin-muted">No file selected</span>
        )}
      </div>
      <div className="tovrin-header-action">
        <Button kind="tertiary" size="sm" disabled={disabled || importing} onClick={() => void choose()}>
          Choose image
        </Button>
        {value && (
          <Button
            kind="ghost"
            size="sm"
            disabled={disabled}
            onClick={() => {
              setError(null);
              onChange(null);
            }}
          >
            Remove
          </Button>
        )}
      </div>
      {error && <p className="tovrin-asset-picker__error" role="alert">{error}</p>}
    </div>
  );
}
