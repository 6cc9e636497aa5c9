import { ToastNotification } from '@carbon/react';
import { createContext, useContext, useMemo, useRef, useSyncExternalStore, type ReactNode } from 'react';
import { guardClosedNotice } from './noticeClose';
import { createToastStore, type ToastStore } from './toastStore';

export interface ToastApi {
  success(title: string, subtitle?: string): number;
  info(title: string, subtitle?: string): number;
  warning(title: string, subtitle?: string): number;
  error(title: string, subtitle?: string): number;
  dismiss(id: number): void;
}

const ToastContext = createContext<ToastApi | null>(null);

/**
 * The notices of the page, floating over the top right corner above everything, dialogs
 * included, so that one is seen wherever the person works and nothing under it moves when it
 * comes or goes. A press of a close button leaves the focus where it was (in an open dialog, the
 * dialog keeps it), and the rest of its double click reaches nothing else (see noticeClose).
 */
export function ToastProvider({ children }: { children: ReactNode }) {
  const storeRef = useRef<ToastStore | null>(null);
  if (storeRef.current === null) storeRef.current = createToastStore();
  const store = storeRef.current;
  const toasts = useSyncExternalStore(store.subscribe, store.getSnapshot, store.getSnapshot);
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
  return (
    <ToastContext.Provider value={api}>
      {children}
      <div
        className="tovrin-toasts"
        aria-live="polite"
        role="region"
        aria-label="Notifications"
        onMouseDown={(e) => {
          if (e.target instanceof Element && e.target.closest('button')) e.preventDefault();
        }}
      >
        {toasts.map((t) => (
          <ToastNotification
            key={t.id}
            kind={t.kind}
            lowContrast
            role={t.kind === 'error' ? 'alert' : 'status'}
            title={t.title}
            subtitle={t.subtitle}
            onClose={(event) => {
              guardClosedNotice(event);
              store.dismiss(t.id);
              return false;
            }}
          />
        ))}
      </div>
    </ToastContext.Provider>
  );
}

export function useToast(): ToastApi {
  const api = useContext(ToastContext);
  if (api === null) throw new Error('useToast must be used inside <ToastProvider>');
  return api;
}
