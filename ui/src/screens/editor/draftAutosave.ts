// The editor's draft saving: one promise chain so that saves run strictly one after another,
// a 1 s debounce after the last change, and the hold that keeps every save off while an invoice
// is issued (a late save would otherwise recreate the draft the issue deletes).

export interface DraftSaveState {
  /** The open draft, once saved or opened. */
  draftId: number | null;
  /** The snapshot (draft payload as JSON text) last saved or opened. */
  lastSaved: string | null;
  /** When the last save ended, as a Date. */
  savedAt: Date | null;
  saving: boolean;
  error: string | null;
}

export interface FormSnapshot {
  snapshot: string;
  payload: unknown;
  /** The snapshot of the form the screen started from; an unchanged form is never saved. */
  baseline: string;
  issued: boolean;
}

export const AUTOSAVE_DELAY_MS = 1000;

/** Saving is needed when the screen is not issued and the form differs from both its start and the last save. */
export const savingNeeded = (f: Pick<FormSnapshot, 'snapshot' | 'baseline' | 'issued'>, lastSaved: string | null): boolean =>
  !f.issued && f.snapshot !== f.baseline && f.snapshot !== lastSaved;

export interface DraftAutosaveOptions {
  saveDraft(id: number | null, payload: unknown): Promise<number>;
  onSaved?(): void;
  onError?(message: string): void;
  delayMs?: number;
  now?: () => Date;
}

const messageOf = (e: unknown): string => (e instanceof Error ? e.message : String(e));

export function createDraftAutosave(opts: DraftAutosaveOptions) {
  const delay = opts.delayMs ?? AUTOSAVE_DELAY_MS;
  const now = opts.now ?? (() => new Date());
  let state: DraftSaveState = { draftId: null, lastSaved: null, savedAt: null, saving: false, error: null };
  let chain: Promise<void> = Promise.resolve();
  let held = false;
  let timer: ReturnType<typeof setTimeout> | null = null;
  // Bumped by reset(): a save queued for a form that was since reset must not run.
  let generation = 0;
  const listeners = new Set<() => void>();

  const set = (patch: Partial<DraftSaveState>) => {
    state = { ...state, ...patch };
    listeners.forEach((l) => l());
  };
  const cancelTimer = () => {
    if (timer !== null) clearTimeout(timer);
    timer = null;
  };

  /** Queues a save of this snapshot; resolves when it ran (or was skipped). Never rejects. */
  function save(snapshot: string, payload: unknown): Promise<void> {
    const gen = generation;
    const run = chain.then(async () => {
      if (held || gen !== generation || snapshot === state.lastSaved) return;
      set({ saving: true });
      try {
        const id = await opts.saveDraft(state.draftId, payload);
        if (gen !== generation) return;
        set({ draftId: id, lastSaved: snapshot, savedAt: now(), error: null });
        opts.onSaved?.();
      } catch (e) {
        const message = messageOf(e);
        set({ error: message });
        opts.onError?.(message);
        throw e;
      } finally {
        set({ saving: false });
      }
    });
    chain = run.catch(() => {});
    return run;
  }

  return {
    getState: () => state,
    subscribe(listener: () => void) {
      listeners.add(listener);
      return () => {
        listeners.delete(listener);
      };
    },
    /** Called on every change of the form: (re)starts the 1 s wait while saving is needed. */
    formChanged(f: FormSnapshot) {
      cancelTimer();
      if (!savingNeeded(f, state.lastSaved)) return;
      timer = setTimeout(() => {
        timer = null;
        void save(f.snapshot, f.payload).catch(() => {});
      }, delay);
    },
    /** "Save draft", Ctrl+S and leaving the form: save now; rejects with the save's error. */
    saveNow(snapshot: string, payload: unknown): Promise<void> {
      cancelTimer();
      return save(snapshot, payload);
    },
    /** Resolves once every queued save has ended. */
    whenIdle: (): Promise<void> => chain,
    /**
     * Issues through `issue` with the open draft's id once the queued saves have ended; no save
     * runs while it works. On success the draft tracking is cleared and saves stay held until
     * reset(); on failure saving is allowed again and the error passes on.
     */
    async issue<T>(issue: (draftId: number | null) => Promise<T>): Promise<T> {
      cancelTimer();
      await chain;
      held = true;
      try {
        const result = await issue(state.draftId);
        set({ draftId: null, lastSaved: null, savedAt: null, error: null });
        return result;
      } catch (e) {
        held = false;
        throw e;
      }
    },
    /** A draft was opened: it counts as saved. */
    opened(id: number, snapshot: string) {
      cancelTimer();
      generation += 1;
      held = false;
      set({ draftId: id, lastSaved: snapshot, savedAt: null, error: null });
    },
    /** A fresh form: no open draft, nothing saved, saves allowed again. */
    reset() {
      cancelTimer();
      generation += 1;
      held = false;
      set({ draftId: null, lastSaved: null, savedAt: null, error: null });
    },
    /** Drops a save that is waiting for its 1 s, without touching a running one. */
    cancelPending: cancelTimer,
    dispose: cancelTimer,
  };
}

export type DraftAutosave = ReturnType<typeof createDraftAutosave>;
