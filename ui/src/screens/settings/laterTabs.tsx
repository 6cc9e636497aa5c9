// The Settings tabs and the dialog that other parts of the program supply. Each stands here as
// one export: while a part is not in this build, its tab says so.
import type { ComponentType } from 'react';
import type { Settings } from '../../app/records';
import { DiagnosticsModal } from '../diagnostics/DiagnosticsModal';

export interface DataTabProps {
  /** The record the frame holds (not the screen's working copy). */
  settings: Settings;
  /** Makes the frame read the settings record again. */
  onSettingsChanged: () => void;
}

export interface IntegrationsTabProps {
  /** Whether Integrations is the selected tab. */
  active: boolean;
}

export interface DiagnosticsDialogProps {
  open: boolean;
  onClose: () => void;
}

export function NotAvailableYet() {
  return <p className="tovrin-empty">This section is not available in this build yet.</p>;
}

/** The diagnostics dialog, or null while it is not in this build. */
export const DiagnosticsDialog: ComponentType<DiagnosticsDialogProps> | null = DiagnosticsModal;

export { DataPanel as DataTab } from './data/DataPanel';
export { ErpnextSettingsPanel as IntegrationsTab } from './integrations/ErpnextSettingsPanel';
