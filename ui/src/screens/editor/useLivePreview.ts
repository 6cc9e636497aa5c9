// The editor's live preview: a render at once when the preferences change or the form is replaced,
// 800 ms after the last change otherwise; renders are superseded rather than cancelled, and only the newest job's
// result or failure reaches the screen. What a render found belongs to the form it was made of:
// once the form is replaced (a new form, a draft opened), the last form's PDF, findings and
// failure are no longer shown, and a late answer for it is dropped.

import { useEffect, useRef, useState } from 'react';
import type { Finding } from '../../pdf/audit/audit';
import type { InvoiceDocModel } from '../../pdf/model/docModel';
import { renderPrefsText, type RenderPrefs } from '../../pdf/model/renderPrefs';
import { errorText, isSuperseded } from '../../pdf/worker/errors';
import { getRenderClient, nextRenderJobId } from '../shared/render/renderClient';
import { createNewestGate } from './newestJob';

export const PREVIEW_DELAY_MS = 800;

export interface LivePreview {
  bytes: Uint8Array | null;
  pages: number;
  issues: Finding[];
  rendering: boolean;
  error: string | null;
  mode: 'worker' | 'main';
  ms: number | null;
  /** The model the shown result or error belongs to. */
  model: InvoiceDocModel | null;
}

const initial: LivePreview = { bytes: null, pages: 0, issues: [], rendering: false, error: null, mode: 'worker', ms: null, model: null };

/** Which form a model is made of, and which form is on screen; each form replaced takes a new number. */
export interface PreviewForms {
  modelOf: number;
  shown: number;
}

export function useLivePreview(model: InvoiceDocModel | null, prefs: RenderPrefs, forms: PreviewForms): LivePreview {
  const [state, setState] = useState<LivePreview & { form: number }>({ ...initial, form: forms.modelOf });
  const form = forms.modelOf;
  const gate = useRef(createNewestGate());
  const lastPrefs = useRef<string | null>(null);
  const lastForm = useRef<number | null>(null);
  const prefsText = renderPrefsText(prefs);

  useEffect(() => {
    if (!model) return undefined;
    const run = () => {
      const client = getRenderClient();
      const id = gate.current.begin(nextRenderJobId());
      lastPrefs.current = prefsText;
      lastForm.current = form;
      setState((s) => (s.form === form ? { ...s, rendering: true, mode: client.mode } : { ...initial, form, rendering: true, mode: client.mode }));
      client.render({ id, model, prefs }).then(
        (out) => {
          if (!gate.current.isNewest(id)) return;
          setState({ bytes: out.bytes, pages: out.pages, issues: out.issues, rendering: false, error: null, mode: client.mode, ms: out.ms, model, form });
        },
        (e: unknown) => {
          if (!gate.current.isNewest(id)) return;
          if (isSuperseded(e)) setState((s) => ({ ...s, rendering: false }));
          else setState((s) => ({ ...(s.form === form ? s : { ...initial, form }), rendering: false, error: errorText(e), model }));
        },
      );
    };
    if (prefsText !== lastPrefs.current || form !== lastForm.current) {
      run();
      return undefined;
    }
    const timer = setTimeout(run, PREVIEW_DELAY_MS);
    return () => clearTimeout(timer);
    // prefs is read through its text
  }, [model, prefsText, form]); // eslint-disable-line react-hooks/exhaustive-deps

  // A render of a form that was replaced shows nothing, whenever it answers.
  if (state.form !== forms.shown) return { ...initial, mode: state.mode };
  return state;
}
