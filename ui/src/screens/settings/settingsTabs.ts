// The Settings screen's tabs and the tab it opens on.
import { SETTINGS_TABS, isSettingsTab, type SettingsTab } from '../../app/view';

export const SETTINGS_TAB_LABELS: Readonly<Record<SettingsTab, string>> = {
  business: 'Business',
  branding: 'Branding',
  bank: 'Bank & payments',
  defaults: 'Invoice defaults',
  numbering: 'Numbering',
  templates: 'Templates & export',
  fonts: 'Fonts',
  data: 'Data',
  integrations: 'Integrations',
};

export const SETTINGS_TAB_KEY = 'tovrin.settingsTab';

function storedTab(storage: Pick<Storage, 'getItem'> | null): string | null {
  try {
    return storage?.getItem(SETTINGS_TAB_KEY) ?? null;
  } catch {
    return null;
  }
}

/** A tab asked for once, else the tab remembered, else Business. */
export function initialSettingsTab(requested: SettingsTab | undefined, storage: Pick<Storage, 'getItem'> | null): SettingsTab {
  if (requested) return requested;
  const stored = storedTab(storage);
  return isSettingsTab(stored) ? stored : 'business';
}

export function rememberSettingsTab(tab: SettingsTab, storage: Pick<Storage, 'setItem'> | null): void {
  try {
    storage?.setItem(SETTINGS_TAB_KEY, tab);
  } catch {
    // The tab is only a convenience.
  }
}

export const settingsTabIndex = (tab: SettingsTab): number => SETTINGS_TABS.indexOf(tab);

/** The browser's local storage, or null where it cannot be reached. */
export function localStore(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}
