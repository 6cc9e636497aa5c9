import type { Settings } from '../app/types';
import { Placeholder } from './Placeholder';

export interface SettingsScreenProps {
  settings: Settings;
  onSaved: () => void;
}

let requestedTab: string | null = null;

/** Asks the settings screen to open on a tab the next time it is shown. */
export function requestSettingsTab(tab: string): void {
  requestedTab = tab;
}

/** The tab asked for, once. */
export function takeRequestedSettingsTab(): string | null {
  const tab = requestedTab;
  requestedTab = null;
  return tab;
}

export function SettingsScreen(_props: SettingsScreenProps) {
  return <Placeholder title="Settings" />;
}
