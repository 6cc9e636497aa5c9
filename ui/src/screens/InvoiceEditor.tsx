import type { Settings } from '../app/records';
import type { ThemeId } from '../app/theme';
import { Placeholder } from './Placeholder';

export interface InvoiceEditorProps {
  settings: Settings;
  onSettingsChanged: () => void;
  active: boolean;
  onNew: () => void;
  draftToOpen: number | null;
  onDraftOpened: () => void;
  theme: ThemeId;
  onToggleTheme: () => void;
}

/** The invoice editor; it shows itself only while its view is active. */
export function InvoiceEditor({ active }: InvoiceEditorProps) {
  if (!active) return null;
  return <Placeholder title="New invoice" />;
}
