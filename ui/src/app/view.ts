// Which screen the frame shows, as one value, and the two hooks through which screens move
// between views and reach the frame's settings record.
import { createContext, useContext } from 'react';
import type { Settings } from './records';

/** The Settings screen's tabs, in their order. */
export const SETTINGS_TABS = [
  'business',
  'branding',
  'bank',
  'defaults',
  'numbering',
  'templates',
  'fonts',
  'data',
  'integrations',
] as const;
export type SettingsTab = (typeof SETTINGS_TABS)[number];

export const isSettingsTab = (value: unknown): value is SettingsTab =>
  typeof value === 'string' && (SETTINGS_TABS as readonly string[]).includes(value);

/**
 * The view. `new` may carry a draft to open or an invoice to start a copy from; `settings` may
 * carry a tab to open once (a request, which the screen does not remember as the user's choice).
 */
export type View =
  | { screen: 'new'; draftId?: number; duplicateOf?: number }
  | { screen: 'invoices' }
  | { screen: 'invoice'; id: number }
  | { screen: 'clients'; tab?: 'clients' | 'presets' }
  | { screen: 'settings'; tab?: SettingsTab };

export type ViewId = View['screen'];

export type Navigate = (view: View) => void;

export const NavigateContext = createContext<Navigate | null>(null);

/** The frame's navigate function: `navigate({ screen: 'invoice', id })`. */
export function useNavigate(): Navigate {
  const navigate = useContext(NavigateContext);
  if (!navigate) throw new Error('useNavigate must be used inside the application frame');
  return navigate;
}

export interface SettingsAccess {
  /** The record as the frame last read it. */
  settings: Settings;
  /** Reads the record again; answers the fresh record, or null when reading failed. */
  reloadSettings: () => Promise<Settings | null>;
}

export const SettingsContext = createContext<SettingsAccess | null>(null);

/** The frame's current settings record and a way to read it again. */
export function useSettings(): SettingsAccess {
  const access = useContext(SettingsContext);
  if (!access) throw new Error('useSettings must be used inside the application frame');
  return access;
}
