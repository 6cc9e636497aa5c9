// The notices' store: at most 5 at once (the oldest goes first), notices that are not errors
// close themselves after 5 s, errors stay until closed.
export type ToastKind = 'success' | 'info' | 'warning' | 'error';

export interface Toast {
  id: number;
  kind: ToastKind;
  title: string;
  subtitle?: string;
}

export const TOAST_DISPLAY_MS = 5000;
export const MAX_TOASTS = 5;

export interface ToastStore {
  add(kind: ToastKind, title: string, subtitle?: string): number;
  dismiss(id: number): void;
  clear(): void;
  subscribe(listener: () => void): () => void;
  getSnapshot(): readonly Toast[];
}

export function createToastStore(): ToastStore {
  let nextId = 1;
  let toasts: readonly Toast[] = [];
  const timers = new Map<number, ReturnType<typeof setTimeout>>();
  const listeners = new Set<() => void>();
  const emit = () => listeners.forEach((l) => l());

  const cancelTimer = (id: number) => {
    const t = timers.get(id);
    if (t !== undefined) {
      clearTimeout(t);
      timers.delete(id);
    }
  };

  const store: ToastStore = {
    add(kind, title, subtitle) {
      const id = nextId++;
      let list = [...toasts, { id, kind, title, subtitle }];
      while (list.length > MAX_TOASTS) {
        cancelTimer(list[0].id);
        list = list.slice(1);
      }
      toasts = list;
      if (kind !== 'error') {
        timers.set(
          id,
          setTimeout(() => store.dismiss(id), TOAST_DISPLAY_MS),
        );
      }
      emit();
      return id;
    },
    dismiss(id) {
      cancelTimer(id);
      if (toasts.some((t) => t.id === id)) {
        toasts = toasts.filter((t) => t.id !== id);
        emit();
      }
    },
    clear() {
      timers.forEach((t) => clearTimeout(t));
      timers.clear();
      toasts = [];
      emit();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    getSnapshot: () => toasts,
  };
  return store;
}
