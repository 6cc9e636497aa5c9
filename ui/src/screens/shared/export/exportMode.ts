// The PDF export mode chosen last, kept in local storage for the editor's "Issue and export".

import type { ExportMode } from '../../../pdf/export/exportFileName';

export const EXPORT_MODE_KEY = 'tovrin.exportMode';

export const EXPORT_MODE_LABELS: Readonly<Record<ExportMode, string>> = {
  searchable: 'Searchable PDF (copy-pasteable text)',
  flattened: 'Flattened PDF (image only)',
};

export function readExportMode(storage: Pick<Storage, 'getItem'> | undefined = globalThis.localStorage): ExportMode {
  try {
    return storage?.getItem(EXPORT_MODE_KEY) === 'flattened' ? 'flattened' : 'searchable';
  } catch {
    return 'searchable';
  }
}

export function storeExportMode(mode: ExportMode, storage: Pick<Storage, 'setItem'> | undefined = globalThis.localStorage): void {
  try {
    storage?.setItem(EXPORT_MODE_KEY, mode);
  } catch {
    /* a storage failure only forgets the choice */
  }
}
