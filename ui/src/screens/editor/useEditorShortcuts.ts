// The editor's keys, listened for on the window while the screen is mounted.
import { useEffect, useRef } from 'react';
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
      const action = shortcutFor(e, { ...c, typing: isTypingTarget(document.activeElement) });
      if (action === null) return;
      e.preventDefault();
      if (action !== 'swallow') h[action]();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, []);
}
