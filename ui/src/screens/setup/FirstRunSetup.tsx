// The four-step first-run setup: business, branding, bank and numbering, stored on "Finish setup".
import {
  Button,
  InlineNotification,
  ProgressIndicator,
  ProgressStep,
  TextInput,
} from '@carbon/react';
import { useEffect, useState } from 'react';
import { api } from '../../app/api';
import { errorMessage } from '../../app/bridge';
import { keepEdits } from '../../app/keepEdits';
import type { BankAccountInput, Settings } from '../../app/records';
import { ifscError } from '../../invoice/validators';
import { NumberField, NumberFieldScopeContext, useNumberFieldScope } from '../shared/fields/NumberField';
import { SERIAL_DIGITS_RANGE } from '../shared/fields/numberRange';
import { AssetPicker } from '../settings/branding/AssetPicker';
import { LogoPicker } from '../settings/branding/LogoPicker';
import { BusinessFields } from '../settings/BusinessFields';
import { businessErrors, firstSeriesNumber, hasBusinessError, isRegistered, serialDigits } from '../settings/businessRules';
import { PaymentTermsField, TaxRateField, TaxTreatmentGroup } from '../settings/InvoiceDefaultsFields';
import { finishSetup, initialSetupWork, setupNumbersProblem, withActiveSeries, withLoadedBank, type SetupWork } from './setupFlow';
import './FirstRunSetup.scss';

export interface FirstRunSetupProps {
  settings: Settings;
  /** Called with the stored record when the setup is finished. */
  onDone: (saved: Settings) => void;
}

const STEPS = ['Business', 'Branding', 'Bank', 'Numbering'] as const;

export function FirstRunSetup({ settings, onDone }: FirstRunSetupProps) {
  const [work, setWork] = useState<SetupWork>(() => initialSetupWork(settings));
  const [step, setStep] = useState(0);
  const [saving, setSaving] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [seriesError, setSeriesError] = useState<string | null>(null);

  useEffect(() => {
    let live = true;
    void Promise.allSettled([api.listBanks(), api.getActiveSeries()]).then(([banks, series]) => {
      if (!live) return;
      setWork((w) => {
        let next = w;
        if (banks.status === 'fulfilled') next = withLoadedBank(next, banks.value);
        if (series.status === 'fulfilled') next = withActiveSeries(next, series.value);
        else next = { ...next, activeSeries: 'unknown' };
        return next;
      });
      if (series.status === 'rejected') setSeriesError(errorMessage(series.reason));
    });
    return () => {
      live = false;
    };
  }, []);

  const form = work.settings;
  const blocked = hasBusinessError(businessErrors(form));
  const numbers = useNumberFieldScope();
  const finishBlocked = blocked || setupNumbersProblem(work) !== null || numbers.problem !== null;
  const setForm = (next: Settings) => setWork((w) => ({ ...w, settings: next }));
  // Changes that arrive after a command (an imported image): only those fields, on the copy as it is now.
  const mergeForm = (changed: Partial<Settings>) => setWork((w) => ({ ...w, settings: { ...w.settings, ...changed } }));
  const setBank = <K extends keyof BankAccountInput>(key: K, v: BankAccountInput[K]) =>
    setWork((w) => ({ ...w, bank: { ...w.bank, [key]: v } }));

  const finish = async () => {
    setSaving(true);
    setError(null);
    const sent = work;
    const outcome = await finishSetup(sent, api);
    // The answer brings the stored ids and series; what was typed meanwhile stays.
    setWork((w) => keepEdits(sent, w, outcome.work));
    if (outcome.work.activeSeries !== 'unknown') setSeriesError(null);
    if (outcome.saved) {
      onDone(outcome.saved);
      return;
    }
    setError(outcome.error);
    setSaving(false);
  };

  const last = step === STEPS.length - 1;
  return (
    <div className="tovrin-page tovrin-setup">
      <h1 className="tovrin-page__title" tabIndex={-1}>Set up Tovrin</h1>
      <p className="tovrin-page__subtitle">A one-time setup. Everything here can be changed later from Settings.</p>
      <ProgressIndicator currentIndex={step} spaceEqually className="tovrin-setup__progress">
        {STEPS.map((label) => (
          <ProgressStep key={label} label={label} />
        ))}
      </ProgressIndicator>
      {seriesError && (
        <InlineNotification
          kind="error"
          lowContrast
          hideCloseButton
          title="Could not read the active invoice series"
          subtitle={seriesError}
        />
      )}
      {error && <InlineNotification kind="error" lowContrast hideCloseButton title="Could not save" subtitle={error} />}
      <div className="tovrin-setup__step">
        {step === 0 && (
          <div className="tovrin-stack">
            <p className="tovrin-muted">These details are printed on every invoice. You can change them later in Settings.</p>
            <BusinessFields idPrefix="setup" value={form} onChange={setForm} setup />
          </div>
        )}
        {step === 1 && (
          <div className="tovrin-stack">
            <LogoPicker idPrefix="setup" value={form} disabled={saving} onChange={mergeForm} />
            <AssetPicker
              kind="signature"
              label="Signature (PNG or JPEG). If left empty, invoices note that no signature is required."
              value={form.signaturePath}
              disabled={saving}
              onChange={(path) => mergeForm({ signaturePath: path })}
            />
          </div>
        )}
        {step === 2 && (
          <div className="tovrin-stack">
            <p className="tovrin-muted">Shown as the “Pay To” block. You can add more accounts later in Settings.</p>
            <div className="tovrin-fields">
              <div className="tovrin-field tovrin-field--6">
                <TextInput id="setup-bankName" labelText="Bank name" value={work.bank.bankName} onChange={(e) => setBank('bankName', e.target.value)} />
              </div>
              <div className="tovrin-field tovrin-field--6">
                <TextInput id="setup-accountName" labelText="Account name" value={work.bank.accountName} onChange={(e) => setBank('accountName', e.target.value)} />
              </div>
              <div className="tovrin-field tovrin-field--6">
                <TextInput id="setup-accountNo" labelText="Account number" value={work.bank.accountNo} onChange={(e) => setBank('accountNo', e.target.value)} />
              </div>
              <div className="tovrin-field tovrin-field--6">
                <TextInput id="setup-branch" labelText="Branch" value={work.bank.branch} onChange={(e) => setBank('branch', e.target.value)} />
              </div>
              <div className="tovrin-field tovrin-field--6">
                <TextInput
                  id="setup-ifsc"
                  labelText="IFSC code"
                  value={work.bank.ifsc}
                  invalid={ifscError(work.bank.ifsc) !== null}
                  invalidText={ifscError(work.bank.ifsc) ?? undefined}
                  onChange={(e) => setBank('ifsc', e.target.value.toUpperCase())}
                />
              </div>
            </div>
          </div>
        )}
        {step === 3 && (
          <NumberFieldScopeContext.Provider value={numbers.scope}>
            <div className="tovrin-stack">
              <p className="tovrin-muted">
                The serial keeps counting up automatically. Choose a prefix now; you can start a new series (resetting to
                1) at any time from the Series page.
              </p>
              <div className="tovrin-fields">
                <div className="tovrin-field tovrin-field--6">
                  <TextInput
                    id="setup-prefix"
                    labelText="Series prefix"
                    helperText={`First invoice will be ${firstSeriesNumber(work.prefix, work.digits)}`}
                    value={work.prefix}
                    onChange={(e) => setWork((w) => ({ ...w, prefix: e.target.value }))}
                  />
                </div>
                <div className="tovrin-field tovrin-field--6">
                  <NumberField
                    id="setup-digits"
                    label="Serial digits"
                    range={SERIAL_DIGITS_RANGE}
                    step={1}
                    parse={serialDigits}
                    value={work.digits}
                    onChange={(digits) => setWork((w) => ({ ...w, digits }))}
                  />
                </div>
                {isRegistered(form) && (
                  <div className="tovrin-field tovrin-field--6">
                    <TaxRateField id="setup-defaultTaxRate" value={form.defaultTaxRate} step={1} onChange={(v) => setForm({ ...form, defaultTaxRate: v })} />
                  </div>
                )}
                <div className="tovrin-field tovrin-field--6">
                  <PaymentTermsField id="setup-paymentTermsDays" value={form.paymentTermsDays} onChange={(v) => setForm({ ...form, paymentTermsDays: v })} />
                </div>
                {isRegistered(form) && (
                  <div className="tovrin-field">
                    <TaxTreatmentGroup idPrefix="setup" value={form.defaultTaxType} onChange={(v) => setForm({ ...form, defaultTaxType: v })} />
                  </div>
                )}
              </div>
            </div>
          </NumberFieldScopeContext.Provider>
        )}
      </div>
      <div className="tovrin-actions">
        <Button kind="secondary" disabled={step === 0 || saving} onClick={() => setStep((s) => s - 1)}>
          Back
        </Button>
        {last ? (
          <Button kind="primary" disabled={saving || finishBlocked} onClick={() => void finish()}>
            {saving ? 'Saving…' : 'Finish setup'}
          </Button>
        ) : (
          <Button kind="primary" disabled={step === 0 && blocked} onClick={() => setStep((s) => s + 1)}>
            Next
          </Button>
        )}
      </div>
    </div>
  );
}
