// The template picker: one tile per catalogue entry with its thumbnail, name, family and badge.
// Choosing a tile changes the preferences at once.

import { Button, ModalBody, ModalFooter, ModalHeader, Tag } from '@carbon/react';
import { CheckmarkFilled } from '@carbon/icons-react';
import { useState } from 'react';
import { FAMILY_LABELS, TEMPLATE_CATALOGUE } from '../../../pdf/templates/catalogue';
import type { CatalogueEntry } from '../../../pdf/templates/types';
import { AppComposedDialog } from '../dialog/AppComposedDialog';
import type { PressEvent } from '../press/useOnePress';
import './preview.scss';

export interface TemplatePickerProps {
  open: boolean;
  selectedId: string;
  isSavedDefault: boolean;
  saving?: boolean;
  error?: string | null;
  disabled?: boolean;
  onSelect: (id: string) => void;
  onSaveDefault: (event?: PressEvent['event']) => void;
  onClose: () => void;
}

/** The selected entry: an unknown id selects the first. */
export const selectedEntry = (id: string): CatalogueEntry => TEMPLATE_CATALOGUE.find((e) => e.id === id) ?? TEMPLATE_CATALOGUE[0];

/**
 * A tile's accessible name: what the tile shows (name, family, badge), so that speech input finds
 * it by any of its words, and ", selected" on the selected one.
 */
export function tileLabel(entry: CatalogueEntry, selected: boolean): string {
  const shown = [entry.name, FAMILY_LABELS[entry.family], entry.badge].filter((t) => t).join(', ');
  return selected ? `${shown}, selected` : shown;
}

function Thumbnail({ entry }: { entry: CatalogueEntry }) {
  const [missing, setMissing] = useState(false);
  if (missing) return <div className="tovrin-template-tile__blank" aria-hidden="true" />;
  return <img src={entry.thumbnail} loading="lazy" alt={`${entry.name} template with sample data`} onError={() => setMissing(true)} />;
}

export function TemplatePicker({ open, selectedId, isSavedDefault, saving = false, error = null, disabled = false, onSelect, onSaveDefault, onClose }: TemplatePickerProps) {
  const selected = selectedEntry(selectedId).id;
  return (
    <AppComposedDialog open={open} title="Choose a template" size="lg" busy={saving} onClose={onClose}>
      <ModalHeader label="Invoice layout" title="Choose a template" />
      <ModalBody hasScrollingContent aria-label="Templates">
        <p className="tovrin-muted">
          Thumbnails use sample data. Your choice shows in the preview straight away and is frozen into each invoice when it is issued.
        </p>
        <div className="tovrin-template-picker__grid" role="group" aria-label="Templates">
          {TEMPLATE_CATALOGUE.map((entry) => {
            const isSelected = entry.id === selected;
            return (
              <button
                key={entry.id}
                type="button"
                className="tovrin-template-tile"
                aria-pressed={isSelected}
                aria-label={tileLabel(entry, isSelected)}
                disabled={disabled}
                onClick={() => !disabled && onSelect(entry.id)}
              >
                <Thumbnail entry={entry} />
                {/* Spaces between the texts, so that they read as words and not as one run. */}
                <strong>{entry.name}</strong>{' '}
                {isSelected ? <CheckmarkFilled className="tovrin-template-tile__check" aria-label="Selected" /> : null}
                <span className="tovrin-template-tile__tags">
                  <Tag type="gray" size="sm">{FAMILY_LABELS[entry.family]}</Tag>
                  {entry.badge ? <>{' '}<Tag type="blue" size="sm">{entry.badge}</Tag></> : null}
                </span>
              </button>
            );
          })}
        </div>
      </ModalBody>
      <ModalFooter>
        <div className="tovrin-template-picker__footer">
          {error ? <span className="tovrin-template-picker__error">{error}</span> : disabled ? <span className="tovrin-muted">This invoice is issued; its template is fixed.</span> : null}
        </div>
        <Button kind="secondary" disabled={disabled || isSavedDefault || saving} onClick={onSaveDefault}>
          {saving ? 'Saving…' : isSavedDefault ? 'Saved as default' : 'Save as default'}
        </Button>
        <Button kind="primary" onClick={onClose}>
          Done
        </Button>
      </ModalFooter>
    </AppComposedDialog>
  );
}
