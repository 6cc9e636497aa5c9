// The card of a font file that was inspected and waits to be imported for a face.
import { Button, Checkbox, InlineNotification, Select, SelectItem, Tile } from '@carbon/react';
import type { FontInfo } from '../../../app/records';
import { inspectionLine, weightChoices, weightLabel } from './fontText';

export interface PendingImport {
  face: string;
  fileName: string;
  bytes: Uint8Array;
  info: FontInfo;
  weight: number;
  italic: boolean;
  acknowledged: boolean;
}

export const pendingImport = (face: string, fileName: string, bytes: Uint8Array, info: FontInfo): PendingImport => ({
  face,
  fileName,
  bytes,
  info,
  weight: info.weight,
  italic: info.italic,
  acknowledged: false,
});

export interface FontImportCardProps {
  pending: PendingImport;
  onChange: (next: PendingImport) => void;
  onImport: () => void;
  onCancel: () => void;
  busy: boolean;
}

export function FontImportCard({ pending, onChange, onImport, onCancel, busy }: FontImportCardProps) {
  const { info } = pending;
  return (
    <Tile className="tovrin-stack tovrin-font-import">
      <h3 className="tovrin-section-title">
        {info.fullName || info.family} for {pending.face}
      </h3>
      <p className="tovrin-muted">{inspectionLine(pending.fileName, info)}</p>
      {info.warnings.map((w) => (
        <InlineNotification key={w} kind="warning" lowContrast hideCloseButton title={w} />
      ))}
      <div className="tovrin-row-gap">
        <Select
          id="font-import-weight"
          labelText="Weight"
          value={String(pending.weight)}
          onChange={(e) => onChange({ ...pending, weight: Number(e.target.value) })}
        >
          {weightChoices(pending.weight).map((w) => (
            <SelectItem key={w} value={String(w)} text={weightLabel(w)} />
          ))}
        </Select>
        <Checkbox
          id="font-import-italic"
          labelText="Italic"
          checked={pending.italic}
          onChange={(_, { checked }) => onChange({ ...pending, italic: checked })}
        />
      </div>
      <Checkbox
        id="font-import-licence"
        labelText="I hold a licence that allows me to use this font in my invoices."
        checked={pending.acknowledged}
        onChange={(_, { checked }) => onChange({ ...pending, acknowledged: checked })}
      />
      <div className="tovrin-actions">
        <Button kind="primary" disabled={!pending.acknowledged || busy} onClick={onImport}>
          {busy ? 'Importing…' : 'Import font'}
        </Button>
        <Button kind="secondary" disabled={busy} onClick={onCancel}>
          Cancel
        </Button>
      </div>
    </Tile>
  );
}
