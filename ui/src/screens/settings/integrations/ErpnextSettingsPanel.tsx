// The Integrations tab: the ERPNext site, its credentials, the connection test, the accounts
// and mappings chosen from the site's own lists, and a Save of its own.
import {
  Button,
  InlineLoading,
  InlineNotification,
  Loading,
  PasswordInput,
  RadioButton,
  RadioButtonGroup,
  Tag,
  TextArea,
  TextInput,
  Tile,
  Toggle,
} from '@carbon/react';
import { useEffect, useRef, useState, type ReactNode } from 'react';
import { api } from '../../../app/api';
import { errorMessage } from '../../../app/bridge';
import { keepEdits } from '../../../app/keepEdits';
import type { ErpnextConfig, ErpnextConfigInput, ErpnextConnectionResult, ErpnextOptions } from '../../../app/records';
import { useToast } from '../../../app/ToastProvider';
import { useOnePress } from '../../shared/press/useOnePress';
import { UNITS } from '../../../invoice/units';
import {
  asTestResult,
  connectionErrors,
  failedListsText,
  formAfterTest,
  formFromConfig,
  hasErrors,
  listError,
  listItems,
  mirrorSupported,
  placeSaveError,
  pressPayload,
  saveErrors,
  saveRequest,
  type FormErrors,
  type OptionListKey,
} from './erpnextForm';
import { OptionPicker } from './OptionPicker';
import { EXAMPLE_SITE_ADDRESS } from './siteAddress';
import { TestResultView } from './TestResultView';
import './erpnextSettings.scss';

export interface ErpnextSettingsPanelProps {
  /** Whether the Integrations tab is the selected one. */
  active: boolean;
}

type TextKey = {
  [K in keyof ErpnextConfigInput]: ErpnextConfigInput[K] extends string ? K : never;
}[keyof ErpnextConfigInput];
type SwitchKey = 'submitOnPush' | 'attachPdf' | 'autoPushOnIssue' | 'createMissingCustomers';

function Section({ title, children }: { title: string; children: ReactNode }) {
  return (
    <Tile className="tovrin-erp__tile">
      <h3 className="tovrin-section-title">{title}</h3>
      <div className="tovrin-stack">{children}</div>
    </Tile>
  );
}

const TAX_HINT = 'Must be the account set in GST Settings.';

export function ErpnextSettingsPanel({ active }: ErpnextSettingsPanelProps) {
  const toast = useToast();
  const [saved, setSaved] = useState<ErpnextConfig | null>(null);
  const [form, setForm] = useState<ErpnextConfigInput | null>(null);
  const [shown, setShown] = useState<ErpnextConnectionResult | null>(null);
  const [fresh, setFresh] = useState(false);
  const [options, setOptions] = useState<ErpnextOptions | null>(null);
  const [replacing, setReplacing] = useState(false);
  const [testing, setTesting] = useState(false);
  const [loadingLists, setLoadingLists] = useState(false);
  const [saving, setSaving] = useState(false);
  const savePress = useOnePress();
  const [showErrors, setShowErrors] = useState(false);
  const [testStopped, setTestStopped] = useState(false);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [testError, setTestError] = useState<string | null>(null);
  const [saveError, setSaveError] = useState<string | null>(null);
  const loadStarted = useRef(false);
  // The form as it is now, for answers that arrive after the user kept typing.
  const latestForm = useRef(form);
  latestForm.current = form;
  const certInput = useRef<HTMLInputElement | null>(null);

  useEffect(() => {
    if (!active || loadStarted.current) return;
    loadStarted.current = true;
    void (async () => {
      try {
        const config = await api.erpnextGetConfig();
        setSaved(config);
        setForm(formFromConfig(config));
        setShown(asTestResult(config.lastDetectResult));
        setFresh(false);
        setLoadError(null);
      } catch (e) {
        setLoadError(errorMessage(e));
      }
    })();
  }, [active]);

  if (loadError !== null) {
    return (
      <InlineNotification
        kind="error"
        lowContrast
        hideCloseButton
        title="Could not load the ERPNext settings"
        subtitle={loadError}
      />
    );
  }
  if (!saved || !form) {
    return <Loading description="Loading ERPNext settings" withOverlay={false} small />;
  }

  const secretStored = saved.apiSecretSet;
  const secretFieldShown = !secretStored || replacing || form.clearSecret;
  const errors: FormErrors = showErrors ? saveErrors(form, secretStored, shown) : {};
  const connErrors = connectionErrors(form, secretStored);
  const placed = placeSaveError(saveError, secretFieldShown, errors.apiSecret);
  const canMirror = mirrorSupported(shown);
  const listsLoaded = options !== null;
  const noCompany = form.company.trim() === '';

  const set = (patch: Partial<ErpnextConfigInput>) => setForm((f) => (f ? { ...f, ...patch } : f));
  const text = (key: TextKey) => (e: { target: { value: string } }) => set({ [key]: e.target.value });

  const loadLists = async (withForm: ErpnextConfigInput) => {
    setLoadingLists(true);
    try {
      setOptions(await api.erpnextLoadOptions(withForm));
    } catch (e) {
      setOptions(null);
      toast.error('Could not load the ERPNext lists', errorMessage(e));
    } finally {
      setLoadingLists(false);
    }
  };

  const testConnection = async () => {
    setShowErrors(true);
    if (hasErrors(connErrors)) {
      setTestStopped(true);
      return;
    }
    setTestStopped(false);
    setTestError(null);
    setTesting(true);
    let next: ErpnextConfigInput | null = null;
    try {
      const result = await api.erpnextTestConnection(form);
      setShown(result);
      setFresh(true);
      // The answer owns only the naming mode; every field typed while it ran keeps its text.
      const answered = formAfterTest(form, result);
      next = keepEdits(form, latestForm.current ?? form, answered);
      setForm((f) => (f ? keepEdits(form, f, answered) : f));
    } catch (e) {
      setTestError(errorMessage(e));
    } finally {
      setTesting(false);
    }
    if (next) await loadLists(next);
  };

  const changeCompany = (company: string) => {
    const next = { ...form, company };
    setForm(next);
    if (listsLoaded && company !== form.company && !hasErrors(connectionErrors(next, secretStored))) {
      void loadLists(next);
    }
  };

  /** Answers whether the settings were stored. */
  const save = async (): Promise<boolean> => {
    setShowErrors(true);
    setSaveError(null);
    if (hasErrors(saveErrors(form, secretStored, shown))) return false;
    setSaving(true);
    const sent = form;
    try {
      const answer = await api.erpnextSaveConfig(saveRequest(sent, shown, fresh));
      setSaved(answer);
      // The stored settings, except for what was typed while the save ran.
      const stored = formFromConfig(answer);
      const next = keepEdits(sent, latestForm.current ?? sent, stored);
      setForm((f) => (f ? keepEdits(sent, f, stored) : f));
      if (next.apiSecret === '' && !next.clearSecret) setReplacing(false);
      setShown((s) => asTestResult(answer.lastDetectResult) ?? s);
      setFresh(false);
      setShowErrors(false);
      setTestStopped(false);
      toast.success('ERPNext settings saved');
      return true;
    } catch (e) {
      const message = errorMessage(e);
      setSaveError(message);
      toast.error('Could not save the ERPNext settings', message);
      return false;
    } finally {
      setSaving(false);
    }
  };

  const readCertificate = async (file: File | undefined) => {
    if (!file) return;
    try {
      set({ extraCaPem: (await file.text()).trim() });
    } catch (e) {
      toast.error('Could not read the certificate file', errorMessage(e));
    }
  };

  // A setting in a half-width cell, named erp-<key>: typed, or picked from one of the site's lists.
  const textSetting = (
    key: TextKey,
    label: string,
    extra: { placeholder?: string; autoComplete?: string; helperText?: string; error?: string } = {},
  ) => {
    const { error, ...props } = extra;
    return (
      <div className="tovrin-field tovrin-field--6">
        <TextInput
          id={`erp-${key}`}
          labelText={label}
          {...props}
          value={form[key] as string}
          invalid={Boolean(error)}
          invalidText={error}
          onChange={text(key)}
        />
      </div>
    );
  };

  const picker = (
    key: TextKey,
    label: string,
    list: OptionListKey,
    extra: { hint?: string; needsCompany?: boolean; onChange?: (v: string) => void } = {},
  ) => (
    <div className="tovrin-field tovrin-field--6">
      <OptionPicker
        id={`erp-${key}`}
        label={label}
        value={form[key] as string}
        onChange={extra.onChange ?? ((v) => set({ [key]: v }))}
        items={listItems(options, list)}
        error={listError(options, list)}
        disabledReason={extra.needsCompany && noCompany ? 'Pick a company first.' : undefined}
        hint={extra.hint}
      />
    </div>
  );

  // Each switch in a block of its own: the toolkit's switch is inline and would run into the next.
  const toggle = (key: SwitchKey, label: string, off = 'Off', on = 'On') => (
    <div>
      <Toggle
        id={`erp-${key}`}
        labelText={label}
        labelA={off}
        labelB={on}
        toggled={form[key]}
        onToggle={(v: boolean) => set({ [key]: v })}
      />
    </div>
  );

  return (
    <div className="tovrin-stack tovrin-erp">
      <div>
        <h2 className="tovrin-section-title">ERPNext</h2>
        <p>
          Send issued invoices and payments to your ERPNext site as Sales Invoices. Everything is sent from this
          computer; ERPNext is never needed to issue an invoice.
        </p>
        <p className="tovrin-muted">
          Create a dedicated ERPNext user for Tovrin with only these permissions: create and submit Sales Invoice, read
          on the master data (Customer, Item, Address, Account, Company), and write on File. Use that user’s API key
          and secret below. An address must be https://; plain http is only allowed for localhost, 127.0.0.1,
          *.localhost and *.test hosts.
        </p>
      </div>

      <Section title="Connection">
        <div className="tovrin-fields">
          {textSetting('baseUrl', 'Site address', { placeholder: EXAMPLE_SITE_ADDRESS, error: errors.baseUrl })}
          {textSetting('apiKey', 'API key', { autoComplete: 'off', error: errors.apiKey })}
          <div className="tovrin-field tovrin-field--6">
            {secretFieldShown ? (
              <div className="tovrin-stack tovrin-erp__secret">
                <PasswordInput
                  id="erp-apiSecret"
                  labelText="API secret"
                  autoComplete="new-password"
                  value={form.apiSecret}
                  invalid={Boolean(placed.secretField)}
                  invalidText={placed.secretField}
                  aria-describedby={form.clearSecret ? 'erp-apiSecret-hint' : undefined}
                  onChange={text('apiSecret')}
                />
                {/* Beside the field's error, not as its helper text, which the toolkit hides under an error. */}
                {form.clearSecret && (
                  <div id="erp-apiSecret-hint" className="cds--form__helper-text">
                    The stored secret is removed when you save, unless you type a new one.
                  </div>
                )}
                {secretStored && (
                  <Button
                    size="sm"
                    kind="ghost"
                    onClick={() => {
                      setReplacing(false);
                      set({ apiSecret: '', clearSecret: false });
                    }}
                  >
                    Keep the stored secret
                  </Button>
                )}
              </div>
            ) : (
              <div className="tovrin-erp__secret-set">
                <span className="cds--label" id="erp-secret-label">
                  API secret
                </span>
                <div className="tovrin-erp__secret-row" aria-labelledby="erp-secret-label">
                  <Tag type="green" size="sm">
                    set
                  </Tag>
                  <span className="tovrin-muted">The secret is stored on this computer and is never shown again.</span>
                </div>
                <div className="tovrin-actions">
                  <Button size="sm" kind="tertiary" onClick={() => setReplacing(true)}>
                    Replace
                  </Button>
                  <Button size="sm" kind="ghost" onClick={() => set({ clearSecret: true })}>
                    Clear
                  </Button>
                </div>
              </div>
            )}
          </div>
          <div className="tovrin-field">
            <TextArea
              id="erp-extraCaPem"
              labelText="Extra CA certificate (optional, PEM)"
              rows={3}
              helperText="Only for a self-hosted site whose certificate is not trusted by this computer."
              value={form.extraCaPem}
              onChange={text('extraCaPem')}
            />
            <input
              ref={certInput}
              type="file"
              accept=".pem,.crt,.cer"
              hidden
              aria-label="Certificate file"
              onChange={(e) => {
                void readCertificate(e.target.files?.[0]);
                e.target.value = '';
              }}
            />
            <Button size="sm" kind="ghost" className="tovrin-erp__cert" onClick={() => certInput.current?.click()}>
              Load from file…
            </Button>
          </div>
        </div>
        <div className="tovrin-actions tovrin-erp__test">
          <Button size="md" kind="secondary" disabled={testing || loadingLists} onClick={() => void testConnection()}>
            {testing ? 'Testing…' : 'Test connection'}
          </Button>
          {testing && <InlineLoading description="Contacting ERPNext" />}
          {!testing && loadingLists && <InlineLoading description="Loading lists" />}
          {testStopped && hasErrors(connErrors) && (
            <span className="tovrin-erp__hint">Fix the address, key and secret first.</span>
          )}
        </div>
        {testError !== null && (
          <InlineNotification kind="error" lowContrast hideCloseButton title="Connection failed" subtitle={testError} />
        )}
        {shown && <TestResultView result={shown} fresh={fresh} />}
      </Section>

      <Section title="Company and accounts">
        <p className="tovrin-muted">
          {listsLoaded
            ? 'Choose from what your ERPNext site has.'
            : "Run Test connection to choose from your site's lists; until then, type the exact names."}
        </p>
        {options && options.errors.length > 0 && (
          <InlineNotification
            kind="warning"
            lowContrast
            hideCloseButton
            title="Some lists could not be loaded"
            subtitle={failedListsText(options)}
          />
        )}
        <div className="tovrin-fields">
          {picker('company', 'Company', 'companies', { onChange: changeCompany })}
          {picker('companyAddress', 'Company address', 'companyAddresses', {
            hint: 'Required by India Compliance on every invoice.',
            needsCompany: true,
          })}
          {picker('incomeAccount', 'Income account', 'incomeAccounts', { needsCompany: true })}
          {picker('costCenter', 'Cost center', 'costCenters', { needsCompany: true })}
          {picker('cgstAccount', 'CGST account', 'taxAccounts', { hint: TAX_HINT, needsCompany: true })}
          {picker('sgstAccount', 'SGST account', 'taxAccounts', { hint: TAX_HINT, needsCompany: true })}
          {picker('utgstAccount', 'UTGST account', 'taxAccounts', {
            hint: 'Only needed when the supplier is in a union territory without a legislature.',
            needsCompany: true,
          })}
          {picker('igstAccount', 'IGST account', 'taxAccounts', { hint: TAX_HINT, needsCompany: true })}
          {textSetting('paymentBankAccount', 'Payment bank account', {
            helperText: 'The bank or cash account that receives payments, such as “HDFC Current - AC”. Needed to send payments.',
          })}
          {textSetting('tdsAccount', 'TDS account', {
            helperText: 'The account that holds tax deducted by clients. Needed only for payments with TDS.',
          })}
        </div>
      </Section>

      <Section title="Customers and items">
        <div className="tovrin-fields">
          {textSetting('defaultItemCode', 'Default item code (optional)', {
            helperText: 'Used for invoice lines without an item code of their own; a line with none is sent as a description-only row.',
          })}
          {picker('customerGroup', 'Customer group for new customers', 'customerGroups')}
          {picker('territory', 'Territory for new customers', 'territories')}
          {picker('sellingPriceList', 'Selling price list', 'priceLists')}
        </div>
        <fieldset className="tovrin-erp__units">
          <legend className="cds--label">Units of measure</legend>
          <p className="tovrin-muted">
            The ERPNext unit used for each Tovrin unit. Whole-number units such as Nos reject fractional quantities. A
            custom unit typed on an invoice is sent as Nos. Month is not a stock ERPNext unit: create it there or pick
            another.
          </p>
          <div className="tovrin-fields">
            {UNITS.map((u) => (
              <div className="tovrin-field tovrin-field--3" key={u.id}>
                <OptionPicker
                  id={`erp-uom-${u.id}`}
                  label={`Tovrin ${u.label.toLowerCase()}`}
                  value={form.uomMap[u.id] ?? ''}
                  onChange={(v) => set({ uomMap: { ...form.uomMap, [u.id]: v } })}
                  items={listItems(options, 'uoms')}
                  error={listError(options, 'uoms')}
                />
              </div>
            ))}
          </div>
        </fieldset>
      </Section>

      <Section title="Invoice numbers">
        <RadioButtonGroup
          name="erp-namingMode"
          legendText="Numbering in ERPNext"
          orientation="vertical"
          valueSelected={form.namingMode}
          invalid={Boolean(errors.namingMode)}
          invalidText={errors.namingMode}
          onChange={(v) => set({ namingMode: String(v) })}
        >
          <RadioButton id="erp-naming-mirror" labelText="Mirror the Tovrin number (recommended)" value="mirror" disabled={!canMirror} />
          <RadioButton id="erp-naming-series" labelText="Use an ERPNext naming series" value="series" />
        </RadioButtonGroup>
        <p className="tovrin-muted">
          {canMirror
            ? 'Mirror keeps the number printed on the PDF as the ERPNext invoice name, so GST returns match. Needs Frappe 15.73 or later.'
            : 'Mirror is unavailable: this ERPNext version replaces a posted invoice number. The Tovrin number is stored in the remarks instead.'}
        </p>
        <OptionPicker
          id="erp-namingSeries"
          label="Naming series"
          value={form.namingSeries}
          onChange={(v) => set({ namingSeries: v })}
          items={listItems(options, 'namingSeries')}
          error={errors.namingSeries ?? listError(options, 'namingSeries')}
          disabledReason={form.namingMode === 'series' ? undefined : 'Only used with an ERPNext naming series.'}
        />
      </Section>

      <Section title="Sending">
        {toggle('submitOnPush', 'Submit invoices when sending', 'Off: drafts for review', 'On: submitted')}
        {toggle('attachPdf', 'Attach the PDF')}
        {toggle('autoPushOnIssue', 'Send automatically when an invoice is issued')}
        {toggle('createMissingCustomers', 'Create customers that are missing in ERPNext')}
      </Section>

      {placed.notSaved !== null && (
        <InlineNotification kind="error" lowContrast hideCloseButton title="Not saved" subtitle={placed.notSaved} />
      )}
      <div className="tovrin-actions">
        <Button size="md" disabled={saving || savePress.busy} onClick={(e: React.MouseEvent) => savePress.run(save, { event: e, payload: pressPayload(form) })}>
          {saving ? 'Saving…' : 'Save ERPNext settings'}
        </Button>
      </div>
      <p className="tovrin-muted">
        This tab has its own Save button; Save settings at the bottom of the page does not cover it.
      </p>
    </div>
  );
}
