import type { SettingsTab } from '../app/view';
import { Placeholder } from './Placeholder';

export interface SettingsScreenProps {
  /** A tab another screen asked to open, once. */
  requestedTab?: SettingsTab;
}

export function SettingsScreen(_props: SettingsScreenProps) {
  return <Placeholder title="Settings" />;
}
