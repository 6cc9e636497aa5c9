// The "Export PDF" menu and the editor's format chooser: the two PDF formats; choosing one
// stores it as the export mode.

import { OverflowMenu, OverflowMenuItem } from '@carbon/react';
import { Download } from '@carbon/icons-react';
import type { ExportMode } from '../../../pdf/export/exportFileName';
import { EXPORT_MODE_LABELS, storeExportMode } from './exportMode';

const MODES: ExportMode[] = ['searchable', 'flattened'];

export function ExportPdfMenu({ onExport, disabled = false }: { onExport: (mode: ExportMode) => void; disabled?: boolean }) {
  return (
    <OverflowMenu
      aria-label="Export PDF"
      iconDescription="Export PDF"
      renderIcon={() => (
        <span className="tovrin-export-menu__trigger">
          <Download /> Export PDF
        </span>
      )}
      disabled={disabled}
      menuOptionsClass="tovrin-export-menu"
      className="tovrin-export-menu__button"
      size="lg"
      flipped
    >
      {MODES.map((mode) => (
        <OverflowMenuItem
          key={mode}
          itemText={EXPORT_MODE_LABELS[mode]}
          onClick={() => {
            storeExportMode(mode);
            onExport(mode);
          }}
        />
      ))}
    </OverflowMenu>
  );
}

/** The editor's chooser of the format used by "Issue & export". */
export function ExportFormatChooser({ mode, onChange, disabled = false }: { mode: ExportMode; onChange: (mode: ExportMode) => void; disabled?: boolean }) {
  return (
    <OverflowMenu
      aria-label="Choose the PDF format for Issue & export"
      iconDescription={`PDF format: ${EXPORT_MODE_LABELS[mode]}`}
      disabled={disabled}
      flipped
    >
      {MODES.map((m) => (
        <OverflowMenuItem
          key={m}
          itemText={m === mode ? `${EXPORT_MODE_LABELS[m]} (selected)` : EXPORT_MODE_LABELS[m]}
          onClick={() => {
            storeExportMode(m);
            onChange(m);
          }}
        />
      ))}
    </OverflowMenu>
  );
}
