// The page's first reads: the settings and, since the editor is the first screen of a set-up
// business, the editor's first data, asked for side by side as the page's code starts instead of
// one after the other once the frame has been drawn.

import { api } from './api';
import { askEditorStart, forgetEditorStart } from './editorStartData';
import type { Settings } from './records';

let asked: Promise<Settings> | null = null;

/** Asks for the settings and the editor's first data now. */
export function askFirstReads(): void {
  if (asked) return;
  asked = api.getSettings();
  asked.catch(() => undefined);
  void askEditorStart();
}

/**
 * The settings for the page's first drawing: the ones asked for at the start (once), else a fresh
 * read. For a set-up business it settles once the editor's first data has arrived too, so that the
 * editor is drawn once, complete; otherwise that data is dropped (set-up changes what it would be).
 */
export function readFirstSettings(): Promise<Settings> {
  const settings = asked ?? api.getSettings();
  asked = null;
  return settings.then(
    (s) => {
      if (s.onboarded) return askEditorStart().then(() => s);
      forgetEditorStart();
      return s;
    },
    (e: unknown) => {
      forgetEditorStart();
      throw e;
    },
  );
}

/** What the page's first drawing starts from: the settings, why they could not be read, or a read still on its way. */
export type FirstSettings = { settings: Settings } | { error: unknown } | { pending: Promise<Settings> };

/**
 * The first settings (with the editor's first data, as readFirstSettings gives them), waited for
 * up to `waitMs`: drawn from them, the page's first drawing is the screen itself instead of a
 * loading indicator that is replaced a moment later. A slower read is handed over still on its way.
 */
export function firstSettingsWithin(waitMs: number): Promise<FirstSettings> {
  const read = readFirstSettings();
  return new Promise<FirstSettings>((resolve) => {
    const timer = setTimeout(() => resolve({ pending: read }), waitMs);
    read.then(
      (settings) => {
        clearTimeout(timer);
        resolve({ settings });
      },
      (error: unknown) => {
        clearTimeout(timer);
        resolve({ error });
      },
    );
  });
}
