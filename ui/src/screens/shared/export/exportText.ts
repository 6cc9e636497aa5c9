// The texts of the export notices, from the controller's state.

import type { ExportProgress } from './pipeline';

/** The flatten modal's progress line and bar value. */
export function flattenProgressText(progress: ExportProgress | null): { label: string; value?: number; max?: number } {
  if (progress?.phase === 'flattening') {
    return { label: `Rendering page ${progress.page} of ${progress.pages}…`, value: progress.page - 1, max: progress.pages };
  }
  if (progress?.phase === 'assembling') return { label: 'Building the PDF…' };
  return { label: 'Preparing the invoice…' };
}

/** The loading line of a searchable export. */
export const busyText = (progress: ExportProgress | null): string =>
  progress?.phase === 'saving' ? 'Waiting for the save dialog…' : 'Preparing the PDF…';

export const FLATTEN_FAILED_SUFFIX = ' Nothing was saved, and the resolution was not lowered.';
