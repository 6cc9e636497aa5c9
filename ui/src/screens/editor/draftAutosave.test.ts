import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createDraftAutosave, type FormSnapshot } from './draftAutosave';

// A fake save_draft: records each call; the first save gets id 41, later ones keep their id.
function fakeCore() {
  const calls: Array<{ id: number | null; payload: unknown }> = [];
  let fail: string | null = null;
  const release: Array<() => void> = [];
  let gate = false;
  return {
    calls,
    failWith: (m: string | null) => { fail = m; },
    holdSaves: (on: boolean) => { gate = on; if (!on) release.splice(0).forEach((r) => r()); },
    async saveDraft(id: number | null, payload: unknown) {
      calls.push({ id, payload });
      if (gate) await new Promise<void>((r) => release.push(r));
      if (fail) throw new Error(fail);
      return id ?? 41;
    },
  };
}

const BASE = '{"blank":true}';
const form = (snapshot: string, over: Partial<FormSnapshot> = {}): FormSnapshot => ({ snapshot, payload: { s: snapshot }, baseline: BASE, issued: false, ...over });

describe('draft autosave', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('never saves a blank form; saves 1 s after the last edit; later edits reuse the id', async () => {
    const core = fakeCore();
    const a = createDraftAutosave({ saveDraft: core.saveDraft });
    a.formChanged(form(BASE));
    await vi.advanceTimersByTimeAsync(5000);
    expect(core.calls).toEqual([]);

    a.formChanged(form('a'));
    await vi.advanceTimersByTimeAsync(600);
    a.formChanged(form('ab')); // restarts the wait
    await vi.advanceTimersByTimeAsync(999);
    expect(core.calls).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(core.calls).toEqual([{ id: null, payload: { s: 'ab' } }]);
    expect(a.getState()).toMatchObject({ draftId: 41, lastSaved: 'ab', saving: false });

    a.formChanged(form('abc'));
    await vi.advanceTimersByTimeAsync(1000);
    expect(core.calls[1]).toEqual({ id: 41, payload: { s: 'abc' } });
    // Back to the saved text: nothing to save.
    a.formChanged(form('abc'));
    await vi.advanceTimersByTimeAsync(2000);
    expect(core.calls).toHaveLength(2);
  });

  it('an opened draft is not a change; the next edit saves into it', async () => {
    const core = fakeCore();
    const a = createDraftAutosave({ saveDraft: core.saveDraft });
    a.opened(7, 'draft7');
    a.formChanged(form('draft7'));
    await vi.advanceTimersByTimeAsync(3000);
    expect(core.calls).toEqual([]);
    a.formChanged(form('draft7+'));
    await vi.advanceTimersByTimeAsync(1000);
    expect(core.calls).toEqual([{ id: 7, payload: { s: 'draft7+' } }]);
  });

  it('an issued form is never saved', async () => {
    const core = fakeCore();
    const a = createDraftAutosave({ saveDraft: core.saveDraft });
    a.formChanged(form('x', { issued: true }));
    await vi.advanceTimersByTimeAsync(3000);
    expect(core.calls).toEqual([]);
  });

  it('saves run one after another, in order', async () => {
    const core = fakeCore();
    const a = createDraftAutosave({ saveDraft: core.saveDraft });
    core.holdSaves(true);
    const first = a.saveNow('one', 1);
    const second = a.saveNow('two', 2);
    await vi.advanceTimersByTimeAsync(10);
    expect(core.calls.map((c) => c.payload)).toEqual([1]); // the second waits for the first
    core.holdSaves(false);
    await Promise.all([first, second]);
    expect(core.calls).toEqual([{ id: null, payload: 1 }, { id: 41, payload: 2 }]);
  });

  it('a failed save reports its text and keeps the form unsaved', async () => {
    const core = fakeCore();
    const errors: string[] = [];
    const a = createDraftAutosave({ saveDraft: core.saveDraft, onError: (m) => errors.push(m) });
    core.failWith('disk full');
    await expect(a.saveNow('x', 1)).rejects.toThrow('disk full');
    expect(errors).toEqual(['disk full']);
    expect(a.getState()).toMatchObject({ draftId: null, lastSaved: null, error: 'disk full' });
    core.failWith(null);
    await a.saveNow('x', 1);
    expect(a.getState()).toMatchObject({ draftId: 41, error: null });
  });

  describe('issuing', () => {
    it('waits for the running save, sends its draft id, then saves nothing', async () => {
      const core = fakeCore();
      const a = createDraftAutosave({ saveDraft: core.saveDraft });
      const seen: Array<number | null> = [];
      core.holdSaves(true);
      a.formChanged(form('typed'));
      await vi.advanceTimersByTimeAsync(1000); // the autosave is now running, held by the core
      const issuing = a.issue(async (draftId) => {
        seen.push(draftId);
        a.formChanged(form('late edit'));
        await vi.advanceTimersByTimeAsync(5000);
        void a.saveNow('late save', 0);
        return 'INV-1';
      });
      await vi.advanceTimersByTimeAsync(10);
      expect(seen).toEqual([]); // still waiting for the save chain
      core.holdSaves(false);
      await expect(issuing).resolves.toBe('INV-1');
      await a.whenIdle();
      expect(seen).toEqual([41]);
      expect(core.calls).toHaveLength(1);
      expect(a.getState().draftId).toBeNull();
      // Still held after success, until the form is reset.
      a.formChanged(form('after'));
      await vi.advanceTimersByTimeAsync(2000);
      expect(core.calls).toHaveLength(1);
      a.reset();
      a.formChanged(form('new form'));
      await vi.advanceTimersByTimeAsync(1000);
      expect(core.calls[1]).toEqual({ id: null, payload: { s: 'new form' } });
    });

    it('a failed issue saves nothing during it and nothing afterwards for the same form', async () => {
      const core = fakeCore();
      const a = createDraftAutosave({ saveDraft: core.saveDraft });
      await a.saveNow('typed', 1);
      const issuing = a.issue(async (draftId) => {
        expect(draftId).toBe(41);
        a.formChanged(form('during'));
        await vi.advanceTimersByTimeAsync(3000);
        throw new Error('Add at least one line item');
      });
      await expect(issuing).rejects.toThrow('Add at least one line item');
      expect(core.calls).toHaveLength(1);
      a.formChanged(form('typed'));
      await vi.advanceTimersByTimeAsync(3000);
      expect(core.calls).toHaveLength(1);
      // Autosave is allowed again: the next edit saves into the same draft.
      a.formChanged(form('typed more'));
      await vi.advanceTimersByTimeAsync(1000);
      expect(core.calls[1]).toEqual({ id: 41, payload: { s: 'typed more' } });
    });
  });
});
