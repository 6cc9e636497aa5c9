// The "New invoice" screen: the form on the left, the live preview on the right; drafts saved
// while the user types; "Issue & export" issues, archives and exports; the issued invoice then
// stays on screen read-only.

import { ActionableNotification, InlineNotification } from '@carbon/react';
import { useCallback, useDeferredValue, useEffect, useMemo, useRef, useState } from 'react';
import { api } from '../../app/api';
import { takeEditorStart } from '../../app/editorStartData';
import { errorMessage } from '../../app/bridge';
import { afterIssue, holdWhileIssuing, issueRunning } from '../../app/issueHold';
import { confirm } from '../../app/plugins';
import type { BankAccount, Client, Invoice, ItemPreset, Settings } from '../../app/records';
import type { ThemeId } from '../../app/theme';
import { useToast } from '../../app/ToastProvider';
import { addDays, todayLocal } from '../../invoice/dates';
import { buildPreviewInvoice, draftPayload, formFromDraft } from '../../invoice/preview';
import type { FormLine, InvoiceForm } from '../../invoice/types';
import { buildLogoInfo, loadLogoUris, type LogoUris } from '../../pdf/logo/logoInfo';
import { buildInvoiceDocModel } from '../../pdf/model/docModel';
import { startPushAfterIssue } from '../erpnext/pushAfterIssue';
import { ClientModal } from '../clients/ClientModal';
import { BankAccountModal } from '../settings/BankAccountModal';
import type { ExportMode } from '../../pdf/export/exportFileName';
import { readExportMode } from '../shared/export/exportMode';
import { templateFontPrefs } from '../settings/fonts/templateFontPrefs';
import { useUserFonts } from '../settings/fonts/userFontsChanges';
import { archiveInvoicePdf, issueAndArchive } from '../shared/export/pipeline';
import { useExportController } from '../shared/export/useExportController';
import { effectiveRenderPrefs, renderWithRetry } from '../shared/render/renderClient';
import { NumberFieldScopeContext, useNumberFieldScope } from '../shared/fields/NumberField';
import { DraftsModal } from './DraftsModal';
import { countedForm } from './countedForm';
import {
  blankLine, draftsHintText, freshForm, invoiceInputOf, issueBlocker, linkedClientCategory, printBlocker, snapshotOf, withClient, withPreset,
} from './editorForm';
import { EditorPreview } from './EditorPreview';
import { EditorToolbar } from './EditorToolbar';
import { InvoiceFields } from './InvoiceFields';
import { IssuedInvoiceActions } from './IssuedInvoiceActions';
import { withArchivedInvoice } from './issuedArchive';
import { ShortcutsModal } from './ShortcutsModal';
import { useEditorDrafts } from './useEditorDrafts';
import { useEditorShortcuts } from './useEditorShortcuts';
import { usePageSetup } from './usePageSetup';
import { useLivePreview } from './useLivePreview';
import { usePickerLists } from './usePickerLists';
import './editor.scss';

export interface InvoiceEditorProps {
  settings: Settings;
  onSettingsChanged: () => void;
  active: boolean;
  onNew: () => void;
  draftToOpen: number | null;
  onDraftOpened: () => void;
  theme?: ThemeId;
  onToggleTheme?: () => void;
}

export function InvoiceEditor({ settings, onSettingsChanged, active, onNew, draftToOpen, onDraftOpened, theme, onToggleTheme }: InvoiceEditorProps) {
  const toast = useToast();
  const [initial] = useState(() => freshForm(settings));
  const [form, setForm] = useState<InvoiceForm>(initial);
  // Counts the forms shown: a new form or an opened draft replaces the form, and what the preview
  // found on the form before no longer holds.
  const [formNumber, setFormNumber] = useState(0);
  const [baseline, setBaseline] = useState(() => snapshotOf(initial));
  const nextKey = useRef(2);
  const [keys, setKeys] = useState<number[]>([1]);
  const [badQuantities, setBadQuantities] = useState<ReadonlySet<number>>(new Set());
  const numbers = useNumberFieldScope();

  // The first data, asked for as the page started; usually here already.
  const [start] = useState(takeEditorStart);
  const [number, setNumber] = useState<string | null>(start.ready?.number ?? null);
  const [clients, setClients] = useState<Client[]>(start.ready?.clients ?? []);
  const [banks, setBanks] = useState<BankAccount[]>(start.ready?.banks ?? []);
  const [presets, setPresets] = useState<ItemPreset[]>([]);

  const [issuing, setIssuing] = useState(false);
  const [issued, setIssued] = useState<Invoice | null>(null);
  // The last archive attempt's error; whether the invoice is archived is the invoice's own.
  const [archiveError, setArchiveError] = useState<string | null>(null);
  const [archiving, setArchiving] = useState(false);
  // A draft being opened: the form on screen is about to be replaced, so nothing may act on it.
  const [openingDraft, setOpeningDraft] = useState(false);
  const [formError, setFormError] = useState<string | null>(null);
  const [issueError, setIssueError] = useState<string | null>(null);
  const [hintClosed, setHintClosed] = useState(false);
  const [draftsOpen, setDraftsOpen] = useState(false);
  const [shortcutsOpen, setShortcutsOpen] = useState(false);
  const [clientModalOpen, setClientModalOpen] = useState(false);
  const [bankModalOpen, setBankModalOpen] = useState(false);
  const bankButton = useRef<HTMLButtonElement | null>(null);
  const [exportMode, setExportMode] = useState<ExportMode>(() => readExportMode());

  const { prefs, setPrefs, defaultSaved } = usePageSetup(settings.renderPrefs);
  const [logoUris, setLogoUris] = useState<LogoUris | null>(null);
  const [signatureUri, setSignatureUri] = useState<string | null>(null);
  // What a fresh invoice shows from the start: its number, the logo and the signature. The first
  // preview waits until each has arrived (or failed), so it is drawn once and whole instead of
  // being drawn again with them a moment later.
  const [numberSettled, setNumberSettled] = useState(start.ready !== null);
  const [logoSettled, setLogoSettled] = useState(false);
  const [signatureSettled, setSignatureSettled] = useState(false);

  const reloadClients = useCallback(() => {
    api.listClients().then(setClients, () => {});
  }, []);
  const peek = useCallback(() => {
    api.peekNextInvoiceNumber().then(setNumber, () => {});
  }, []);

  const toastRef = useRef(toast);
  toastRef.current = toast;
  const { drafts, setDrafts, reloadDrafts, autosave, saveState, snapshot, changed, needsSave, savePending } = useEditorDrafts({
    form,
    baseline,
    issued,
    initialDrafts: start.ready?.drafts,
  });

  const bank = banks.find((b) => b.id === form.bankId) ?? null;
  const takeArchived = useCallback((invoice: Invoice) => setIssued((shown) => withArchivedInvoice(shown, invoice)), []);
  // The issued view shows the export's notices; once it is gone (a new form, another screen) a
  // failure is told in the frame's notices instead.
  const exportCtl = useExportController({ settings, bank, onInvoice: takeArchived, shown: active && issued !== null, lasting: toast });
  const busy = issuing || exportCtl.busy || archiving || openingDraft;

  // Loading: once, then clients and presets each time the screen becomes active.
  useEffect(() => {
    if (start.ready) return;
    start.later
      .then(
        (data) => {
          setNumber(data.number);
          setClients(data.clients);
          setBanks(data.banks);
          setDrafts(data.drafts);
        },
        (e) => toastRef.current.error('Could not load invoice data', errorMessage(e)),
      )
      .finally(() => setNumberSettled(true));
  }, []); // eslint-disable-line react-hooks/exhaustive-deps
  // The clients came with the first data a moment ago: the first activation does not read them again.
  const clientsJustRead = useRef(start.ready !== null);
  useEffect(() => {
    const fresh = clientsJustRead.current;
    clientsJustRead.current = false;
    if (!active) return;
    if (!fresh) reloadClients();
    api.listItemPresets().then(setPresets, () => {});
  }, [active, reloadClients]);

  useEffect(() => {
    let live = true;
    loadLogoUris(settings, (p) => api.readAssetDataUri(p))
      .then(
        (u) => live && setLogoUris(u),
        () => live && setLogoUris(null),
      )
      .finally(() => live && setLogoSettled(true));
    return () => {
      live = false;
    };
  }, [settings.logoPath, settings.logoKnockoutPath, settings.logoOriginalPath]); // eslint-disable-line react-hooks/exhaustive-deps
  const signaturePath = issued ? issued.signaturePath : form.signaturePath;
  useEffect(() => {
    let live = true;
    if (!signaturePath) {
      setSignatureUri(null);
      setSignatureSettled(true);
    } else {
      api
        .readAssetDataUri(signaturePath)
        .then((u) => live && setSignatureUri(u), () => live && setSignatureUri(null))
        .finally(() => live && setSignatureSettled(true));
    }
    return () => {
      live = false;
    };
  }, [signaturePath]);

  // The preview.
  // A new invoice draws with the user fonts of its template's faces; an issued one with its own frozen preferences.
  const userFonts = useUserFonts(start.ready?.userFonts);
  const formPrefs = useMemo(() => templateFontPrefs(prefs, userFonts), [prefs, userFonts]);
  const effectivePrefs = useMemo(() => (issued ? effectiveRenderPrefs(issued, settings) : formPrefs), [issued, settings, formPrefs]);
  // The document model follows the form at a lower priority, so that typing never waits for it.
  // It shows the form as it counts: an entry refused at its field puts no figure of its own on it.
  const previewSource = useDeferredValue(
    useMemo(() => ({ form: countedForm(form, (i) => badQuantities.has(keys[i])), number: formNumber }), [form, formNumber, badQuantities, keys]),
  );
  const previewForm = previewSource.form;
  // The document of a form as it would be issued (or of the issued invoice).
  const docModelOf = useCallback(
    (f: InvoiceForm, shown: Invoice | null) =>
      buildInvoiceDocModel({
        invoice: shown ?? buildPreviewInvoice(f, number, settings, bank, linkedClientCategory(f, clients)),
        vendor: settings,
        bank: shown ? undefined : bank,
        logo: buildLogoInfo(settings, logoUris),
        signatureDataUri: signatureUri,
      }),
    [number, settings, bank, clients, logoUris, signatureUri],
  );
  const model = useMemo(() => {
    if (!active || busy) return null;
    if (!issued && !(numberSettled && logoSettled && signatureSettled)) return null;
    return docModelOf(previewForm, issued);
  }, [active, busy, issued, previewForm, docModelOf, numberSettled, logoSettled, signatureSettled]);
  const preview = useLivePreview(model, effectivePrefs, { modelOf: previewSource.number, shown: formNumber });
  const renderBlock = issued ? null : preview.error !== null ? `The PDF cannot be rendered: ${preview.error}` : printBlocker(preview.issues);

  // Form edits.
  const update = (patch: Partial<InvoiceForm>) => setForm((f) => ({ ...f, ...patch }));
  const setLines = (items: FormLine[], nextKeys: number[]) => {
    setForm((f) => ({ ...f, items }));
    setKeys(nextKeys);
  };
  const newKey = () => nextKey.current++;
  const freshKeys = (n: number) => Array.from({ length: n }, newKey);

  function addLine() {
    setLines([...form.items, blankLine(settings)], [...keys, newKey()]);
  }
  function removeLine(i: number) {
    if (form.items.length < 2) return;
    const gone = keys[i];
    setLines(form.items.filter((_, j) => j !== i), keys.filter((_, j) => j !== i));
    setBadQuantities((s) => new Set([...s].filter((k) => k !== gone)));
  }
  function changeLine(i: number, patch: Partial<FormLine>) {
    setForm((f) => ({ ...f, items: f.items.map((l, j) => (j === i ? { ...l, ...patch } : l)) }));
    // Another type of line drops its quantity field, or draws it afresh from the stored quantity:
    // what that field refused is gone with it.
    if (patch.mode !== undefined) {
      const key = keys[i];
      setBadQuantities((s) => (s.has(key) ? new Set([...s].filter((k) => k !== key)) : s));
    }
  }
  function addPreset(preset: ItemPreset) {
    const next = withPreset(form, preset, settings);
    setLines(next.items, next.items.length === form.items.length ? [newKey()] : [...keys, newKey()]);
  }
  const onQuantityValidity = useCallback((key: number, valid: boolean) => {
    setBadQuantities((s) => {
      if (valid === !s.has(key)) return s;
      const n = new Set(s);
      if (valid) n.delete(key);
      else n.add(key);
      return n;
    });
  }, []);
  const invalidQuantities = keys.filter((k) => badQuantities.has(k)).length;

  function loadForm(next: InvoiceForm, base: InvoiceForm) {
    setForm(next);
    setFormNumber((n) => n + 1);
    setKeys(freshKeys(next.items.length));
    setBadQuantities(new Set());
    numbers.reset();
    setBaseline(snapshotOf(base));
  }

  function resetForm() {
    const f = freshForm(settings);
    loadForm(f, f);
    autosave.reset();
    setIssued(null);
    setArchiveError(null);
    setFormError(null);
    setIssueError(null);
    // The export's notices go with the issued view; a failure among them is handed to the frame.
    peek();
    reloadClients();
    reloadDrafts();
  }

  async function leaveForm() {
    if (await savePending()) resetForm();
  }

  // A draft opened while an invoice is issued waits for the issue: the form on screen is still its source.
  function openDraft(id: number) {
    afterIssue(() => void openDraftNow(id));
  }

  async function openDraftNow(id: number) {
    if (id === autosave.getState().draftId) {
      setDraftsOpen(false);
      return;
    }
    setOpeningDraft(true);
    try {
      if (!(await savePending())) return;
      const payload = await api.getDraft(id);
      const fresh = freshForm(settings);
      let f = formFromDraft(payload, fresh);
      if (f.bankId !== null && !banks.some((b) => b.id === f.bankId)) f = { ...f, bankId: null };
      loadForm(f, fresh);
      autosave.opened(id, snapshotOf(f));
      setIssued(null);
      setArchiveError(null);
      setFormError(null);
      setIssueError(null);
      setDraftsOpen(false);
      peek();
      reloadDrafts();
    } catch (e) {
      toast.error('Could not open the draft', errorMessage(e));
    } finally {
      setOpeningDraft(false);
    }
  }

  useEffect(() => {
    if (!active || draftToOpen === null) return;
    onDraftOpened();
    void openDraft(draftToOpen);
  }, [active, draftToOpen]); // eslint-disable-line react-hooks/exhaustive-deps

  async function deleteDraft(id: number) {
    try {
      await api.deleteDraft(id);
    } catch (e) {
      toast.error('Could not delete the draft', errorMessage(e));
    }
    reloadDrafts();
  }

  async function discard() {
    const open = autosave.getState().draftId !== null;
    const ok = await confirm(open ? 'Discard this draft and clear the form?' : 'Clear the form? Nothing has been saved as a draft.', {
      title: 'Discard draft',
      kind: 'warning',
    });
    if (!ok) return;
    autosave.cancelPending();
    await autosave.whenIdle();
    const id = autosave.getState().draftId;
    if (id !== null) {
      try {
        await api.deleteDraft(id);
      } catch (e) {
        toast.warning('Draft not saved', errorMessage(e));
        return;
      }
    }
    resetForm();
  }

  function saveDraftNow() {
    if (!changed || issued || busy) return;
    autosave.saveNow(snapshot, draftPayload(form)).catch(() => {});
  }

  /** Why the form on screen may not be issued, from a render of exactly that form; null when it may. */
  async function renderRefusal(f: InvoiceForm): Promise<string | null> {
    try {
      const rendered = await renderWithRetry(docModelOf(f, null), formPrefs);
      return printBlocker(rendered.issues);
    } catch (e) {
      return `The PDF cannot be rendered: ${errorMessage(e)}`;
    }
  }

  async function issue() {
    if (issued || busy || issueRunning()) return;
    const blocker = issueBlocker(form, invalidQuantities, { registered: settings.gstRegistration !== 'unregistered', shownNumberProblem: numbers.problem });
    if (blocker) {
      setFormError(blocker);
      return;
    }
    // Until the issue and the export it starts have ended, a new form or another screen waits: the
    // form and its draft stay as issued. It comes only after a clean run; otherwise the notice or
    // the warning stays on screen with the issued invoice.
    let ended!: (clean: boolean) => void;
    void holdWhileIssuing(new Promise<boolean>((resolve) => (ended = resolve)));
    let clean = false;
    try {
      clean = await issueHeld();
    } finally {
      ended(clean);
    }
  }

  /**
   * Issues the form and exports it; answers, once the export has ended, whether the invoice was
   * issued and archived and the export left nothing to warn of (saved, or its save dialog cancelled).
   */
  async function issueHeld(): Promise<boolean> {
    setIssuing(true);
    setFormError(null);
    setIssueError(null);
    exportCtl.dismiss();
    const mode = readExportMode();
    // The preview may still show an older form: what is issued is checked as it will be issued.
    const refusal = await renderRefusal(form);
    if (refusal) {
      setFormError(refusal);
      setIssuing(false);
      return false;
    }
    let exported: Promise<boolean>;
    try {
      const outcome = await autosave.issue((draftId) => issueAndArchive(invoiceInputOf(form, settings, linkedClientCategory(form, clients), draftId), formPrefs, { settings, bank }));
      setIssued(outcome.invoice);
      setArchiveError(outcome.archived ? null : (outcome.error ?? 'The PDF could not be archived.'));
      reloadClients();
      reloadDrafts();
      // Its notice is the frame's: it stays whatever the screen shows next.
      startPushAfterIssue(outcome.invoice, settings, toast);
      exported = exportCtl.start({ invoice: outcome.invoice, mode, source: 'original' });
      if (!outcome.archived) return false;
    } catch (e) {
      setIssueError(errorMessage(e));
      return false;
    } finally {
      setIssuing(false);
    }
    return exported;
  }

  async function archiveAgain() {
    if (!issued) return;
    setArchiving(true);
    const outcome = await archiveInvoicePdf(issued, { settings, bank });
    if (outcome.archived) takeArchived(outcome.invoice);
    else setArchiveError(outcome.error ?? 'The PDF could not be archived.');
    setArchiving(false);
  }

  function duplicate() {
    const today = todayLocal();
    setForm((f) => ({ ...f, invoiceDate: today, dueDate: addDays(today, settings.paymentTermsDays), saveClient: false }));
    autosave.reset();
    setIssued(null);
    setArchiveError(null);
    peek();
  }

  useEditorShortcuts(
    { active, issued: issued !== null },
    {
      new: () =>
        afterIssue(() => {
          onNew();
          void leaveForm();
        }),
      save: saveDraftNow,
      addLine: () => !busy && addLine(),
      issue: () => void issue(),
      help: () => setShortcutsOpen(true),
    },
  );

  const pickers = usePickerLists(clients, presets, form.clientId);

  if (!active) {
    return (
      <>
        {/* Hidden while another view shows; state and dialogs stay. */}
      </>
    );
  }

  const disabled = issued !== null || busy;
  const otherDrafts = drafts.filter((d) => d.id !== saveState.draftId);
  const showHint = !hintClosed && !changed && !issued && otherDrafts.length > 0;

  return (
    <div className="tovrin-page tovrin-editor">
      <EditorToolbar
        issued={issued}
        number={number}
        theme={theme}
        onToggleTheme={onToggleTheme}
        busy={busy}
        issuing={issuing}
        saveState={saveState}
        needsSave={needsSave}
        changed={changed}
        draftCount={drafts.length}
        exportMode={exportMode}
        onExportModeChange={setExportMode}
        renderBlock={renderBlock}
        onOpenDrafts={() => setDraftsOpen(true)}
        onOpenShortcuts={() => setShortcutsOpen(true)}
        onDiscard={discard}
        onSaveDraft={saveDraftNow}
        onIssue={() => void issue()}
      />

      {issueError ? (
        // In the page's flow, not as a notice over the toolbar: "Issue & export" stays free to retry.
        <InlineNotification kind="error" lowContrast title="Could not issue the invoice" subtitle={issueError} onClose={() => setIssueError(null)} />
      ) : null}
      {formError ? (
        <InlineNotification kind="error" lowContrast title="Fix this before issuing" subtitle={formError} onClose={() => setFormError(null)} />
      ) : null}
      {showHint ? (
        // A status, not the toolkit's default alert dialog, which takes the focus on every render
        // and so would pull each keystroke of the form onto "Resume latest".
        <ActionableNotification
          kind="info"
          role="status"
          inline
          lowContrast
          title={draftsHintText(otherDrafts.length)}
          subtitle="Pick up where you left off."
          actionButtonLabel="Resume latest"
          onActionButtonClick={() => void openDraft(otherDrafts[0].id)}
          onClose={() => {
            setHintClosed(true);
            return false;
          }}
        />
      ) : null}

      <div className="tovrin-editor__columns">
        <div className="tovrin-editor__left">
          {issued ? (
            <IssuedInvoiceActions
              issued={issued}
              archiveError={archiveError}
              archiving={archiving}
              exportCtl={exportCtl}
              busy={busy}
              onArchiveAgain={() => void archiveAgain()}
              onExportModeChange={setExportMode}
              onDuplicate={duplicate}
              onNewInvoice={() => void leaveForm()}
            />
          ) : null}
          <NumberFieldScopeContext.Provider value={numbers.scope}>
            <InvoiceFields
              form={form}
              setForm={setForm}
              update={update}
              settings={settings}
              disabled={disabled}
              invoiceNumber={issued ? issued.number : (number ?? '—')}
              banks={banks}
              presets={presets}
              pickers={pickers}
              keys={keys}
              onChangeLine={changeLine}
              onRemoveLine={removeLine}
              onAddLine={addLine}
              onAddPreset={addPreset}
              onQuantityValidity={onQuantityValidity}
              refusedQuantities={badQuantities}
              clientCategory={linkedClientCategory(form, clients)}
              onCreateClient={() => setClientModalOpen(true)}
              onAddBank={() => setBankModalOpen(true)}
              bankButton={bankButton}
            />
          </NumberFieldScopeContext.Provider>
        </div>

        <EditorPreview
          preview={preview}
          prefs={effectivePrefs}
          onPrefsChange={setPrefs}
          settings={settings}
          onSettingsSaved={(sent) => {
            defaultSaved(sent);
            onSettingsChanged();
          }}
          disabled={issued !== null || busy}
        />
      </div>

      <DraftsModal
        open={draftsOpen}
        drafts={drafts}
        openDraftId={saveState.draftId}
        onResume={(id) => void openDraft(id)}
        onDelete={(id) => void deleteDraft(id)}
        onClose={() => setDraftsOpen(false)}
      />
      <ShortcutsModal open={shortcutsOpen} onClose={() => setShortcutsOpen(false)} />
      <ClientModal
        open={clientModalOpen}
        client={null}
        onClose={() => setClientModalOpen(false)}
        onSaved={(c) => {
          setClientModalOpen(false);
          // Listed at once: the form's tax type follows the linked client's category from the list.
          setClients((list) => [...list.filter((x) => x.id !== c.id), c]);
          setForm((f) => withClient(f, c));
          reloadClients();
        }}
      />
      <BankAccountModal
        open={bankModalOpen}
        account={null}
        returnFocusTo={bankButton.current}
        onClose={() => setBankModalOpen(false)}
        onSaved={(b) => {
          setBankModalOpen(false);
          update({ bankId: b.id });
          api.listBanks().then(setBanks, () => {});
        }}
      />
    </div>
  );
}

