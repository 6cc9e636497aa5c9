import { ToastNotification } from '@carbon/react';
import { createContext, useContext, useMemo, useRef, useState, useSyncExternalStore, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { createToastStore, type Toast, type ToastStore } from './toastStore';

export interface ToastApi {
  success(title: string, subtitle?: string): number;
  info(title: string, subtitle?: string): number;
  warning(title: string, subtitle?: string): number;
  error(title: string, subtitle?: string): number;
  dismiss(id: number): void;
}

const ToastContext = createContext<ToastApi | null>(null);
/** Takes the element of the frame's notice area (null once it is gone). */
const NoticeAreaContext = createContext<((el: HTMLElement | null) => void) | null>(null);

/**
 * The notices of the page. Those that close themselves float over the top right corner for their
 * few seconds; errors, which stay until closed, sit in the frame's notice area in the flow of the
 * page (above the screen, which they push down), so that none covers a control while it waits to
 * be read. Without a notice area (before the frame is drawn) all of them float.
 */
export function ToastProvider({ children }: { children: ReactNode }) {
  const storeRef = useRef<ToastStore | null>(null);
  if (storeRef.current === null) storeRef.current = createToastStore();
  const store = storeRef.current;
  const toasts = useSyncExternalStore(store.subscribe, store.getSnapshot, store.getSnapshot);
  const [area, setArea] = useState<HTMLElement | null>(null);
  const api = useMemo<ToastApi>(
    () => ({
      success: (t, s) => store.add('success', t, s),
      info: (t, s) => store.add('info', t, s),
      warning: (t, s) => store.add('warning', t, s),
      error: (t, s) => store.add('error', t, s),
      dismiss: (id) => store.dismiss(id),
    }),
    [store],
  );
  const notice = (t: Toast) => (
    <ToastNotification
      key={t.id}
      kind={t.kind}
      lowContrast
      role={t.kind === 'error' ? 'alert' : 'status'}
      title={t.title}
      subtitle={t.subtitle}
      onClose={() => {
        store.dismiss(t.id);
        return false;
      }}
    />
  );
  const lasting = toasts.filter((t) => t.kind === 'error');
  const passing = toasts.filter((t) => t.kind !== 'error');
  const region = (
    <div className="tovrin-toasts" aria-live="polite" role="region" aria-label="Notifications">
      <div className="tovrin-toasts__lasting">{lasting.map(notice)}</div>
      <div className="tovrin-toasts__passing">{passing.map(notice)}</div>
    </div>
  );
  return (
    <ToastContext.Provider value={api}>
      <NoticeAreaContext.Provider value={setArea}>{children}</NoticeAreaContext.Provider>
      {area ? createPortal(region, area) : region}
    </ToastContext.Provider>
  );
}

/** The frame's notice area: where the notices that stay until closed are shown, in the page's flow. */
export function NoticeArea() {
  const setArea = useContext(NoticeAreaContext);
  return <div className="tovrin-notices" ref={setArea ?? undefined} />;
}

export function useToast(): ToastApi {
  const api = useContext(ToastContext);
  if (api === null) throw new Error('useToast must be used inside <ToastProvider>');
  return api;
}
