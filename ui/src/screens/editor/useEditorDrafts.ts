// The editor's drafts: the form saved as a draft a moment after each change, the list of saved
// drafts, and the ask before the page closes or the form is left with unsaved changes.

import { useCallback, useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { api } from '../../app/api';
import { errorMessage } from '../../app/bridge';
import { confirm } from '../../app/plugins';
import type { DraftListRow, Invoice } from '../../app/records';
import { useToast } from '../../app/ToastProvider';
import { draftPayload } from '../../invoice/preview';
import type { InvoiceForm } from '../../invoice/types';
import { createDraftAutosave, savingNeeded } from './draftAutosave';
import { snapshotOf } from './editorForm';

export function useEditorDrafts({ form, baseline, issued, initialDrafts = [] }: { form: InvoiceForm; baseline: string; issued: Invoice | null; initialDrafts?: DraftListRow[] }) {
  const toast = useToast();
  const [drafts, setDrafts] = useState<DraftListRow[]>(initialDrafts);
  const reloadDrafts = useCallback(() => {
    api.listDrafts().then(setDrafts, () => {});
  }, []);

  const toastRef = useRef(toast);
  toastRef.current = toast;
  const [autosave] = useState(() =>
    createDraftAutosave({
      saveDraft: (id, payload) => api.saveDraft(id, payload as Record<string, unknown>),
      onSaved: () => reloadDrafts(),
      onError: (m) => toastRef.current.warning('Draft not saved', m),
    }),
  );
  useEffect(() => () => autosave.dispose(), [autosave]);
  const saveState = useSyncExternalStore(autosave.subscribe, autosave.getState);

  const snapshot = useMemo(() => snapshotOf(form), [form]);
  const changed = snapshot !== baseline;
  const needsSave = savingNeeded({ snapshot, baseline, issued: issued !== null }, saveState.lastSaved);
  const latest = useRef({ form, snapshot, needsSave });
  latest.current = { form, snapshot, needsSave };

  // Autosave: every change restarts the 1 s wait while saving is needed.
  useEffect(() => {
    autosave.formChanged({ snapshot, payload: draftPayload(form), baseline, issued: issued !== null });
  }, [snapshot, baseline, issued]); // eslint-disable-line react-hooks/exhaustive-deps

  // Closing or reloading the page with unsaved changes asks first.
  useEffect(() => {
    if (!needsSave) return undefined;
    const onBeforeUnload = (e: BeforeUnloadEvent) => {
      e.preventDefault();
      e.returnValue = '';
    };
    window.addEventListener('beforeunload', onBeforeUnload);
    return () => window.removeEventListener('beforeunload', onBeforeUnload);
  }, [needsSave]);

  /** Saves pending changes first; false when the user keeps a form that could not be saved. */
  async function savePending(): Promise<boolean> {
    const { form: f, snapshot: s, needsSave: pending } = latest.current;
    if (!pending) return true;
    try {
      await autosave.saveNow(s, draftPayload(f));
      return true;
    } catch (e) {
      return confirm(`The current form could not be saved as a draft (${errorMessage(e)}). Discard it?`, {
        title: 'Unsaved changes',
        kind: 'warning',
      });
    }
  }

  return { drafts, setDrafts, reloadDrafts, autosave, saveState, snapshot, changed, needsSave, savePending };
}
