// The editor's keys, listened for on the window while the screen is mounted. They belong to the
// editor: while any dialog is open they do nothing, so nothing acts behind it and no screen change
// drops what was typed in it. Open is what the app holds open: a dialog fading out after it was
// closed no longer takes the keys.
import { useEffect, useRef } from 'react';
import { anyDialogOpen } from '../../app/openDialogs';
import { isTypingTarget, shortcutFor, type ShortcutAction } from './shortcuts';

export function useEditorShortcuts(
  ctx: { active: boolean; issued: boolean },
  handlers: Record<Exclude<ShortcutAction, 'swallow'>, () => void>,
): void {
  const latest = useRef({ ctx, handlers });
  latest.current = { ctx, handlers };
  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      const { ctx: c, handlers: h } = latest.current;
      const action = shortcutFor(e, { ...c, typing: isTypingTarget(document.activeElement), dialog: anyDialogOpen() });
      if (action === null) return;
      e.preventDefault();
      if (action !== 'swallow') h[action]();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}
