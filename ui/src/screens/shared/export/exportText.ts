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

export const EXPORT_FAILED_TITLE = 'The PDF was not exported';
export const FLATTEN_FAILED_TITLE = 'The flattened PDF could not be made';

/**
 * A failed export told apart from the screen that started it (the frame's notice, once that
 * screen is no longer shown): its title and sentence as the screen shows them, with the invoice
 * named, since the screen around it no longer does.
 */
export function exportFailureNotice(error: { message: string; flatten: boolean }, invoiceNumber: string | undefined): { title: string; subtitle: string } {
  const sentence = error.flatten ? `${error.message}${FLATTEN_FAILED_SUFFIX}` : error.message;
  return {
    title: error.flatten ? FLATTEN_FAILED_TITLE : EXPORT_FAILED_TITLE,
    subtitle: invoiceNumber ? `Invoice ${invoiceNumber}: ${sentence}` : sentence,
  };
}
