import { ToastNotification } from '@carbon/react';
import { createContext, useContext, useMemo, useRef, useSyncExternalStore, type ReactNode } from 'react';
import { createToastStore, type ToastStore } from './toastStore';

export interface ToastApi {
  success(title: string, subtitle?: string): number;
  info(title: string, subtitle?: string): number;
  warning(title: string, subtitle?: string): number;
  error(title: string, subtitle?: string): number;
  dismiss(id: number): void;
}

const ToastContext = createContext<ToastApi | null>(null);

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
      <div className="tovrin-toasts" aria-live="polite" role="region" aria-label="Notifications">
        {toasts.map((t) => (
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
