// Tells screens that the user-font library changed, and keeps a screen's list of visible fonts.
import { useEffect, useRef, useState } from 'react';
import { api } from '../../../app/api';
import type { UserFont } from '../../../app/records';
import { createSignal } from '../../../app/signal';

const userFontsChanged = createSignal();

export const onUserFontsChanged = userFontsChanged.subscribe;
export const notifyUserFontsChanged = userFontsChanged.notify;

/**
 * The visible user fonts, loaded when the screen mounts and again after every change; `known`, a
 * list read just before, stands for the first load.
 */
export function useUserFonts(known?: UserFont[]): UserFont[] {
  const [fonts, setFonts] = useState<UserFont[]>(known ?? []);
  const loadOnMount = useRef(known === undefined);
  useEffect(() => {
    let live = true;
    let request = 0;
    const load = () => {
      const mine = ++request;
      api.listUserFonts(false).then(
        (list) => {
          if (live && mine === request) setFonts(list);
        },
        () => {
          if (live && mine === request) setFonts([]);
        },
      );
    };
    if (loadOnMount.current) load();
    loadOnMount.current = true;
    const stop = onUserFontsChanged(load);
    return () => {
      live = false;
      stop();
    };
  }, []);
  return fonts;
}
