// The "New invoice" screen: the form on the left, the live preview on the right; drafts saved
// while the user types; "Issue & export" issues, archives and exports; the issued invoice then
// stays on screen read-only.

import {
  ActionableNotification, Button, ComboBox, IconButton, InlineLoading, InlineNotification, Select, SelectItem, Tag, TextArea, TextInput, Toggle,
} from '@carbon/react';
import { Add, Keyboard } from '@carbon/icons-react';
import { useCallback, useDeferredValue, useEffect, useMemo, useRef, useState, useSyncExternalStore } from 'react';
import { api } from '../../app/api';
import { errorMessage } from '../../app/bridge';
import { confirm } from '../../app/plugins';
import type { BankAccount, Client, DraftListRow, Invoice, ItemPreset, Settings } from '../../app/records';
import type { ThemeId } from '../../app/theme';
import { useToast } from '../../app/ToastProvider';
import { addDays, todayLocal } from '../../invoice/dates';
import { computeTotals, formatAmount } from '../../invoice/money';
import { buildPreviewInvoice, draftPayload, expectedTaxType, formFromDraft } from '../../invoice/preview';
import { STATES } from '../../invoice/states';
import type { FormLine, InvoiceForm } from '../../invoice/types';
import { gstinError } from '../../invoice/validators';
import { buildLogoInfo, loadLogoUris, type LogoUris } from '../../pdf/logo/logoInfo';
import { buildInvoiceDocModel } from '../../pdf/model/docModel';
import { parseRenderPrefs } from '../../pdf/model/renderPrefs';
import { startPushAfterIssue } from '../erpnext/pushAfterIssue';
import { ClientModal } from '../clients/ClientModal';
import { BankAccountModal } from '../settings/BankAccountModal';
import { AssetPicker } from '../settings/branding/AssetPicker';
import type { ExportMode } from '../../pdf/export/exportFileName';
import { readExportMode } from '../shared/export/exportMode';
import { ExportFeedback } from '../shared/export/ExportFeedback';
import { ExportFormatChooser, ExportPdfMenu } from '../shared/export/ExportPdfMenu';
import { ExportNoticeBoundary, requestKey } from '../invoices/ExportNoticeBoundary';
import { templateFontPrefs } from '../settings/fonts/templateFontPrefs';
import { useUserFonts } from '../settings/fonts/userFontsChanges';
import { archiveInvoicePdf, issueAndArchive } from '../shared/export/pipeline';
import { useExportController } from '../shared/export/useExportController';
import { effectiveRenderPrefs } from '../shared/render/renderClient';
import { createDraftAutosave, savingNeeded } from './draftAutosave';
import { DraftsModal } from './DraftsModal';
import {
  blankLine, draftsHintText, freshForm, invoiceInputOf, issueBlocker, matchingClients, numberEntry, printBlocker, saveTimeText, withClient,
  withInvoiceDate, withPreset,
} from './editorForm';
import { LineItems } from './LineItems';
import { EditorPreview } from './EditorPreview';
import { ShortcutsModal } from './ShortcutsModal';
import { useEditorShortcuts } from './useEditorShortcuts';
import { useLivePreview } from './useLivePreview';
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

const snapshotOf = (form: InvoiceForm): string => JSON.stringify(draftPayload(form));
const PICKER_LIMIT = 50;
type FieldEvent = { target: { value: string } };

interface ArchiveState {
  error: string | null;
}

export function InvoiceEditor({ settings, onSettingsChanged, active, onNew, draftToOpen, onDraftOpened, theme, onToggleTheme }: InvoiceEditorProps) {
  const toast = useToast();
  const [initial] = useState(() => freshForm(settings));
  const [form, setForm] = useState<InvoiceForm>(initial);
  const [baseline, setBaseline] = useState(() => snapshotOf(initial));
  const nextKey = useRef(2);
  const [keys, setKeys] = useState<number[]>([1]);
  const [badQuantities, setBadQuantities] = useState<ReadonlySet<number>>(new Set());

  const [number, setNumber] = useState<string | null>(null);
  const [clients, setClients] = useState<Client[]>([]);
  const [banks, setBanks] = useState<BankAccount[]>([]);
  const [presets, setPresets] = useState<ItemPreset[]>([]);
  const [drafts, setDrafts] = useState<DraftListRow[]>([]);

  const [issuing, setIssuing] = useState(false);
  const [issued, setIssued] = useState<Invoice | null>(null);
  const [archive, setArchive] = useState<ArchiveState | null>(null);
  const [archiving, setArchiving] = useState(false);
  const [formError, setFormError] = useState<string | null>(null);
  const [issueError, setIssueError] = useState<string | null>(null);
  const [hintClosed, setHintClosed] = useState(false);
  const [draftsOpen, setDraftsOpen] = useState(false);
  const [shortcutsOpen, setShortcutsOpen] = useState(false);
  const [clientModalOpen, setClientModalOpen] = useState(false);
  const [bankModalOpen, setBankModalOpen] = useState(false);
  const bankButton = useRef<HTMLButtonElement | null>(null);
  const [exportMode, setExportMode] = useState<ExportMode>(() => readExportMode());
  const [clientQuery, setClientQuery] = useState('');
  const [presetQuery, setPresetQuery] = useState('');
  const [presetPickKey, setPresetPickKey] = useState(0);

  const [prefs, setPrefs] = useState(() => parseRenderPrefs(settings.renderPrefs));
  useEffect(() => setPrefs(parseRenderPrefs(settings.renderPrefs)), [settings.renderPrefs]);
  const [logoUris, setLogoUris] = useState<LogoUris | null>(null);
  const [signatureUri, setSignatureUri] = useState<string | null>(null);

  const reloadDrafts = useCallback(() => {
    api.listDrafts().then(setDrafts, () => {});
  }, []);
  const reloadClients = useCallback(() => {
    api.listClients().then(setClients, () => {});
  }, []);
  const peek = useCallback(() => {
    api.peekNextInvoiceNumber().then(setNumber, () => {});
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

  const registered = settings.gstRegistration !== 'unregistered';
  const bank = banks.find((b) => b.id === form.bankId) ?? null;
  const exportCtl = useExportController({ settings, bank, onInvoice: setIssued });
  const busy = issuing || exportCtl.busy || archiving;

  // Loading: once, then clients and presets each time the screen becomes active.
  useEffect(() => {
    Promise.all([api.peekNextInvoiceNumber(), api.listClients(), api.listBanks(), api.listDrafts()]).then(
      ([n, c, b, d]) => {
        setNumber(n);
        setClients(c);
        setBanks(b);
        setDrafts(d);
      },
      (e) => toastRef.current.error('Could not load invoice data', errorMessage(e)),
    );
  }, []);
  useEffect(() => {
    if (!active) return;
    reloadClients();
    api.listItemPresets().then(setPresets, () => {});
  }, [active, reloadClients]);

  useEffect(() => {
    let live = true;
    loadLogoUris(settings, (p) => api.readAssetDataUri(p)).then(
      (u) => live && setLogoUris(u),
      () => live && setLogoUris(null),
    );
    return () => {
      live = false;
    };
  }, [settings.logoPath, settings.logoKnockoutPath, settings.logoOriginalPath]); // eslint-disable-line react-hooks/exhaustive-deps
  const signaturePath = issued ? issued.signaturePath : form.signaturePath;
  useEffect(() => {
    let live = true;
    if (!signaturePath) setSignatureUri(null);
    else api.readAssetDataUri(signaturePath).then((u) => live && setSignatureUri(u), () => live && setSignatureUri(null));
    return () => {
      live = false;
    };
  }, [signaturePath]);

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

  // The preview.
  // A new invoice draws with the user fonts of its template's faces; an issued one with its own frozen preferences.
  const userFonts = useUserFonts();
  const formPrefs = useMemo(() => templateFontPrefs(prefs, userFonts), [prefs, userFonts]);
  const effectivePrefs = useMemo(() => (issued ? effectiveRenderPrefs(issued, settings) : formPrefs), [issued, settings, formPrefs]);
  // The document model follows the form at a lower priority, so that typing never waits for it.
  const previewForm = useDeferredValue(form);
  const model = useMemo(() => {
    if (!active || busy) return null;
    const invoice = issued ?? buildPreviewInvoice(previewForm, number, settings, bank);
    return buildInvoiceDocModel({
      invoice,
      vendor: settings,
      bank: issued ? undefined : bank,
      logo: buildLogoInfo(settings, logoUris),
      signatureDataUri: signatureUri,
    });
  }, [active, busy, issued, previewForm, number, settings, bank, logoUris, signatureUri]);
  const preview = useLivePreview(model, effectivePrefs);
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
    setKeys(freshKeys(next.items.length));
    setBadQuantities(new Set());
    setBaseline(snapshotOf(base));
  }

  function resetForm() {
    const f = freshForm(settings);
    loadForm(f, f);
    autosave.reset();
    setIssued(null);
    setArchive(null);
    setFormError(null);
    setIssueError(null);
    exportCtl.dismiss();
    peek();
    reloadClients();
    reloadDrafts();
  }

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

  async function leaveForm() {
    if (await savePending()) resetForm();
  }

  async function openDraft(id: number) {
    if (id === autosave.getState().draftId) {
      setDraftsOpen(false);
      return;
    }
    if (!(await savePending())) return;
    try {
      const payload = await api.getDraft(id);
      const fresh = freshForm(settings);
      let f = formFromDraft(payload, fresh);
      if (f.bankId !== null && !banks.some((b) => b.id === f.bankId)) f = { ...f, bankId: null };
      loadForm(f, fresh);
      autosave.opened(id, snapshotOf(f));
      setIssued(null);
      setArchive(null);
      setFormError(null);
      setIssueError(null);
      setDraftsOpen(false);
      peek();
      reloadDrafts();
    } catch (e) {
      toast.error('Could not open the draft', errorMessage(e));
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

  async function issue() {
    if (issued || issuing) return;
    const blocker = issueBlocker(form, invalidQuantities);
    if (blocker) {
      setFormError(blocker);
      return;
    }
    if (renderBlock) return;
    setIssuing(true);
    setFormError(null);
    setIssueError(null);
    exportCtl.dismiss();
    const mode = readExportMode();
    try {
      const outcome = await autosave.issue((draftId) => issueAndArchive(invoiceInputOf(form, settings, draftId), formPrefs, { settings, bank }));
      setIssued(outcome.invoice);
      setArchive(outcome.archived ? null : { error: outcome.error ?? 'The PDF could not be archived.' });
      reloadClients();
      reloadDrafts();
      startPushAfterIssue(outcome.invoice, settings, toast);
      exportCtl.start({ invoice: outcome.invoice, mode, source: 'original' });
    } catch (e) {
      setIssueError(errorMessage(e));
    } finally {
      setIssuing(false);
    }
  }

  async function archiveAgain() {
    if (!issued) return;
    setArchiving(true);
    const outcome = await archiveInvoicePdf(issued, { settings, bank });
    setIssued(outcome.invoice);
    setArchive(outcome.archived ? null : { error: outcome.error ?? 'The PDF could not be archived.' });
    setArchiving(false);
  }

  function duplicate() {
    const today = todayLocal();
    setForm((f) => ({ ...f, invoiceDate: today, dueDate: addDays(today, settings.paymentTermsDays), saveClient: false }));
    autosave.reset();
    setIssued(null);
    setArchive(null);
    exportCtl.dismiss();
    peek();
  }

  useEditorShortcuts(
    { active, issued: issued !== null },
    {
      new: () => {
        onNew();
        void leaveForm();
      },
      save: saveDraftNow,
      addLine: () => !busy && addLine(),
      issue: () => void issue(),
      help: () => setShortcutsOpen(true),
    },
  );

  // The pickers' lists keep their identity while other fields change, so that typing elsewhere
  // does not make the combo boxes work through their items again.
  const shownClients = useMemo(() => matchingClients(clients, clientQuery).slice(0, PICKER_LIMIT), [clients, clientQuery]);
  const shownPresets = useMemo(() => {
    const q = presetQuery.trim().toLowerCase();
    return presets.filter((p) => p.description.toLowerCase().includes(q)).slice(0, PICKER_LIMIT);
  }, [presets, presetQuery]);
  const pickedClient = useMemo(() => clients.find((c) => c.id === form.clientId) ?? null, [clients, form.clientId]);

  if (!active) {
    return (
      <>
        {/* Hidden while another view shows; state and dialogs stay. */}
      </>
    );
  }

  const disabled = issued !== null || busy;
  /** A field that holds one text of the form as it is typed. */
  const typed = (key: 'dueDate' | 'clientAddress' | 'poNumber' | 'placeOfSupply' | 'notes') => ({
    disabled,
    value: form[key],
    onChange: (e: FieldEvent) => update({ [key]: e.target.value }),
  });
  const clientGstinMessage = gstinError(form.clientGstin);
  const taxType = expectedTaxType(settings, form.placeOfSupply);
  const totals = computeTotals(form.items, form.discount, taxType, form.taxRate);
  const otherDrafts = drafts.filter((d) => d.id !== saveState.draftId);
  const showHint = !hintClosed && !changed && !issued && otherDrafts.length > 0;

  let status: React.ReactNode = null;
  if (saveState.saving) status = <InlineLoading description="Saving draft…" />;
  else if (needsSave) status = <Tag type="warm-gray" size="sm">Unsaved changes</Tag>;
  else if (saveState.savedAt && !issued) status = <span className="tovrin-muted">{`Draft saved ${saveTimeText(saveState.savedAt)}`}</span>;

  return (
    <div className="tovrin-page tovrin-editor">
      <header className="tovrin-editor__header">
        <div>
          <h1 className="tovrin-page__title">{issued ? `Invoice ${issued.number}` : 'New invoice'}</h1>
          <p className="tovrin-muted">
            {issued ? (
              'Issued and read-only. Use the actions below to continue.'
            ) : (
              <>
                Next number: <strong>{number ?? '—'}</strong>
              </>
            )}
          </p>
        </div>
        <div className="tovrin-editor__actions">
          {onToggleTheme ? (
            <Toggle
              id="editor-dark-mode"
              size="sm"
              labelText="Dark mode"
              labelA="Off"
              labelB="On"
              toggled={theme === 'g100'}
              onToggle={() => onToggleTheme()}
              disabled={busy}
            />
          ) : null}
          <span className="tovrin-editor__status" aria-live="polite">
            {status}
          </span>
          {drafts.length > 0 ? (
            <Button kind="ghost" size="sm" disabled={busy} onClick={() => setDraftsOpen(true)}>
              {`Drafts (${drafts.length})`}
            </Button>
          ) : null}
          <IconButton kind="ghost" size="sm" label="Keyboard shortcuts (?)" disabled={busy} onClick={() => setShortcutsOpen(true)}>
            <Keyboard />
          </IconButton>
          {!issued && (changed || saveState.draftId !== null) ? (
            <Button kind="ghost" size="sm" disabled={busy} onClick={() => void discard()}>
              Discard draft
            </Button>
          ) : null}
          {!issued ? (
            <>
              <Button kind="secondary" size="sm" disabled={busy || !changed} onClick={saveDraftNow}>
                Save draft
              </Button>
              <span className="tovrin-editor__issue">
                <Button
                  size="sm"
                  title={`Issues the invoice and exports the ${exportMode} PDF`}
                  disabled={busy || renderBlock !== null}
                  onClick={() => void issue()}
                >
                  {issuing ? 'Issuing…' : 'Issue & export'}
                </Button>
                <ExportFormatChooser mode={exportMode} onChange={setExportMode} disabled={busy} />
              </span>
            </>
          ) : null}
        </div>
        {renderBlock ? (
          <p className="tovrin-editor__blocked" role="alert">
            {renderBlock}
          </p>
        ) : null}
      </header>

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
            <section className="tovrin-editor__issued" aria-label="Issued invoice actions">
              {archive ? (
                <ActionableNotification
                  kind="warning"
                  role="alert"
                  inline
                  lowContrast
                  hideCloseButton
                  title="Issued — PDF not archived yet"
                  subtitle={`${archive.error || 'The PDF was not archived.'} The invoice is safe; it is not issued again. You can still export.`}
                  actionButtonLabel={archiving ? 'Archiving…' : 'Render & archive'}
                  onActionButtonClick={() => {
                    if (!archiving) void archiveAgain();
                  }}
                />
              ) : null}
              <ExportNoticeBoundary key={requestKey(exportCtl.request)} saved={Boolean(exportCtl.result?.path)}>
                <ExportFeedback controller={exportCtl} />
              </ExportNoticeBoundary>
              <div className="tovrin-actions">
                <ExportPdfMenu disabled={busy} onExport={(m) => {
                    setExportMode(m);
                    exportCtl.start({ invoice: issued, mode: m, source: 'original' });
                  }} />
                <Button kind="secondary" disabled={busy} onClick={duplicate}>
                  Duplicate as new
                </Button>
                <Button kind="tertiary" disabled={busy} onClick={() => void leaveForm()}>
                  New invoice
                </Button>
              </div>
            </section>
          ) : null}
          <form className="tovrin-editor__form" onSubmit={(e) => e.preventDefault()} aria-label="Invoice">
            <div className="tovrin-fields">
              <div className="tovrin-field tovrin-field--4">
                <TextInput
                  id="invoice-date"
                  type="date"
                  labelText="Invoice date"
                  disabled={disabled}
                  value={form.invoiceDate}
                  onChange={(e: FieldEvent) => setForm((f) => withInvoiceDate(f, e.target.value, settings))}
                />
              </div>
              <div className="tovrin-field tovrin-field--4">
                <TextInput
                  id="due-date"
                  type="date"
                  labelText={`Due date (net ${settings.paymentTermsDays} days)`}
                  {...typed('dueDate')}
                />
              </div>
              <div className="tovrin-field tovrin-field--4">
                <TextInput id="invoice-number" labelText="Invoice number" readOnly value={issued ? issued.number : (number ?? '—')} />
              </div>
              <div className="tovrin-field tovrin-field--8">
                <ComboBox
                  id="saved-client"
                  titleText="Saved client (optional)"
                  placeholder="Type to search saved clients"
                  disabled={disabled}
                  items={shownClients}
                  itemToString={(c: Client | null) => c?.name ?? ''}
                  selectedItem={pickedClient}
                  shouldFilterItem={() => true}
                  onInputChange={(text: string) => setClientQuery(text)}
                  onChange={({ selectedItem }: { selectedItem?: Client | null }) => {
                    if (selectedItem) setForm((f) => withClient(f, selectedItem));
                  }}
                />
              </div>
              <div className="tovrin-field tovrin-field--4 tovrin-editor__inline-button">
                <Button kind="tertiary" size="md" renderIcon={Add} disabled={disabled} onClick={() => setClientModalOpen(true)}>
                  Create client
                </Button>
              </div>
              <div className="tovrin-field tovrin-field--6">
                <TextInput
                  id="client-name-field"
                  labelText="Client name"
                  disabled={disabled}
                  value={form.clientName}
                  onChange={(e: FieldEvent) => update({ clientName: e.target.value, clientId: null })}
                />
              </div>
              <div className="tovrin-field tovrin-field--6">
                <TextInput
                  id="client-gstin-field"
                  labelText="Client GSTIN (optional)"
                  disabled={disabled}
                  value={form.clientGstin}
                  onChange={(e: FieldEvent) => update({ clientGstin: e.target.value.toUpperCase() })}
                  invalid={clientGstinMessage !== null}
                  invalidText={clientGstinMessage ?? undefined}
                />
              </div>
              <div className="tovrin-field">
                <TextArea
                  id="client-address-field"
                  labelText="Client address"
                  rows={3}
                  {...typed('clientAddress')}
                />
              </div>
              <div className="tovrin-field tovrin-field--4">
                <TextInput id="po-number" labelText="PO number (optional)" {...typed('poNumber')} />
              </div>
              <div className="tovrin-field tovrin-field--8">
                <Select id="place-of-supply" labelText="Place of supply" {...typed('placeOfSupply')}>
                  {form.placeOfSupply === '' ? <SelectItem value="" text="—" /> : null}
                  {STATES.map((s) => (
                    <SelectItem key={s.code} value={s.code} text={`${s.code} — ${s.name}`} />
                  ))}
                </Select>
              </div>
              <div className="tovrin-field">
                <Toggle
                  id="save-client"
                  size="sm"
                  labelText="Save this client for next time"
                  disabled={disabled}
                  toggled={form.saveClient}
                  onToggle={(on: boolean) => update({ saveClient: on })}
                />
              </div>
            </div>

            <div className="tovrin-editor__lines-head">
              <h2 className="tovrin-section-title">Line items</h2>
              {presets.length > 0 && !disabled ? (
                <ComboBox
                  key={presetPickKey}
                  id="add-from-preset"
                  titleText="Add from preset"
                  placeholder="Choose a saved item"
                  size="sm"
                  items={shownPresets}
                  itemToString={(p: ItemPreset | null) => p?.description ?? ''}
                  shouldFilterItem={() => true}
                  onInputChange={(text: string) => setPresetQuery(text)}
                  onChange={({ selectedItem }: { selectedItem?: ItemPreset | null }) => {
                    if (!selectedItem) return;
                    addPreset(selectedItem);
                    setPresetQuery('');
                    setPresetPickKey((k) => k + 1);
                  }}
                />
              ) : null}
            </div>
            <LineItems
              lines={form.items}
              keys={keys}
              registered={registered}
              disabled={disabled}
              onChange={changeLine}
              onRemove={removeLine}
              onAdd={addLine}
              onQuantityValidity={onQuantityValidity}
            />

            <div className="tovrin-fields tovrin-editor__tax">
              <div className="tovrin-field tovrin-field--4">
                <TextInput
                  id="discount"
                  type="number"
                  min={0}
                  step={1}
                  labelText="Discount (₹)"
                  disabled={disabled}
                  value={String(form.discount)}
                  onChange={(e: FieldEvent) => update({ discount: numberEntry(e.target.value) })}
                />
              </div>
              {registered ? (
                <>
                  <div className="tovrin-field tovrin-field--4">
                    <TextInput
                      id="tax-rate"
                      type="number"
                      min={0}
                      max={100}
                      step={0.5}
                      labelText="Tax rate (%)"
                      helperText={taxType === 'igst' ? 'IGST (inter-state supply)' : "CGST + SGST (supply within the supplier's state)"}
                      disabled={disabled}
                      value={String(form.taxRate)}
                      onChange={(e: FieldEvent) => update({ taxRate: numberEntry(e.target.value) })}
                    />
                  </div>
                  <div className="tovrin-field tovrin-field--4">
                    <Toggle
                      id="reverse-charge"
                      size="sm"
                      labelText="Tax payable on reverse charge"
                      disabled={disabled}
                      toggled={form.reverseCharge}
                      onToggle={(on: boolean) => update({ reverseCharge: on })}
                    />
                  </div>
                </>
              ) : null}
              <p className="tovrin-field tovrin-editor__total" aria-live="polite">
                Total <strong>{`₹${formatAmount(totals.total)}`}</strong>
              </p>
            </div>

            <div className="tovrin-fields">
              <div className="tovrin-field tovrin-field--8">
                <Select
                  id="bank-account"
                  labelText="Bank account (Pay To)"
                  disabled={disabled}
                  value={form.bankId === null ? '' : String(form.bankId)}
                  onChange={(e: FieldEvent) => update({ bankId: e.target.value === '' ? null : Number(e.target.value) })}
                >
                  <SelectItem value="" text="No bank details" />
                  {banks.map((b) => (
                    <SelectItem key={b.id} value={String(b.id)} text={`${b.bankName} · ${b.accountNo}`} />
                  ))}
                </Select>
              </div>
              <div className="tovrin-field tovrin-field--4 tovrin-editor__inline-button">
                <Button ref={bankButton} kind="tertiary" size="md" renderIcon={Add} disabled={disabled} onClick={() => setBankModalOpen(true)}>
                  Add bank account
                </Button>
              </div>
              <div className="tovrin-field">
                <AssetPicker
                  kind="signature"
                  label="Signature for this invoice (optional)"
                  value={form.signaturePath}
                  disabled={disabled}
                  onChange={(path) => update({ signaturePath: path })}
                />
              </div>
              <div className="tovrin-field">
                <TextArea
                  id="notes"
                  labelText="Notes (optional)"
                  rows={2}
                  {...typed('notes')}
                />
              </div>
            </div>
          </form>
        </div>

        <EditorPreview
          preview={preview}
          prefs={effectivePrefs}
          onPrefsChange={setPrefs}
          settings={settings}
          onSettingsSaved={onSettingsChanged}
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

