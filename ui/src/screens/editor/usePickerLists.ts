// The lists of the form's two pickers, the saved clients and the item presets, narrowed by what is
// typed in each. The editor holds them, so that they outlive the form while another view shows.

import { useCallback, useMemo, useState } from 'react';
import type { Client, ItemPreset } from '../../app/records';
import { matchingClients, matchingPresets } from './editorForm';

const PICKER_LIMIT = 50;

export interface PickerLists {
  shownClients: Client[];
  /** The saved clients a search lists, as shown. */
  searchClients: (text: string) => Client[];
  pickedClient: Client | null;
  setClientQuery: (text: string) => void;
  shownPresets: ItemPreset[];
  /** The item presets a search lists, as shown. */
  searchPresets: (text: string) => ItemPreset[];
  setPresetQuery: (text: string) => void;
}

export function usePickerLists(clients: Client[], presets: ItemPreset[], clientId: number | null): PickerLists {
  const [clientQuery, setClientQuery] = useState('');
  const [presetQuery, setPresetQuery] = useState('');

  // The pickers' lists keep their identity while other fields change, so that typing elsewhere
  // does not make the combo boxes work through their items again.
  const searchClients = useCallback((text: string) => matchingClients(clients, text).slice(0, PICKER_LIMIT), [clients]);
  const shownClients = useMemo(() => searchClients(clientQuery), [searchClients, clientQuery]);
  const searchPresets = useCallback((text: string) => matchingPresets(presets, text).slice(0, PICKER_LIMIT), [presets]);
  const shownPresets = useMemo(() => searchPresets(presetQuery), [searchPresets, presetQuery]);
  const pickedClient = useMemo(() => clients.find((c) => c.id === clientId) ?? null, [clients, clientId]);

  return { shownClients, searchClients, pickedClient, setClientQuery, shownPresets, searchPresets, setPresetQuery };
}
