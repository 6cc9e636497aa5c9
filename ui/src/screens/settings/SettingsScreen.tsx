// The Settings screen: one working copy of the settings record saved by "Save settings", and the
// panels that store their own data at once.
import { Button, Link, Tab, TabList, TabPanel, TabPanels, Tabs, TextInput, Tile } from '@carbon/react';
import { useEffect, useState } from 'react';
import { api } from '../../app/api';
import { errorMessage } from '../../app/bridge';
import type { Settings } from '../../app/records';
import { useToast } from '../../app/ToastProvider';
import { SETTINGS_TABS, useSettings, type SettingsTab } from '../../app/view';
import { useActiveList } from '../shared/list/useActiveList';
import { useOnePress } from '../shared/press/useOnePress';
import { BankAccountsPanel } from './BankAccountsPanel';
import { AssetPicker } from './branding/AssetPicker';
import { LogoPicker } from './branding/LogoPicker';
import { banksAfterSave, defaultAfterSave } from './bankAccountForm';
import { BusinessFields } from './BusinessFields';
import { FontsPanel } from './fonts/FontsPanel';
import { InvoiceDefaultsFields } from './InvoiceDefaultsFields';
import { DataTab, DiagnosticsDialog, IntegrationsTab } from './laterTabs';
import { SeriesPanel } from './SeriesPanel';
import { NumberFieldScopeContext, useNumberFieldScope } from '../shared/fields/NumberField';
import { defaultsProblem, saveBlocker, settingsToSave } from './settingsForm';
import { SETTINGS_TAB_LABELS, initialSettingsTab, localStore, rememberSettingsTab, settingsTabIndex } from './settingsTabs';
import './SettingsScreen.scss';

export interface SettingsScreenProps {
  /** A tab another screen asked to open, once. */
  requestedTab?: SettingsTab;
}

export function SettingsScreen({ requestedTab }: SettingsScreenProps) {
  const toast = useToast();
  const { settings, reloadSettings } = useSettings();
  const [tab, setTab] = useState<SettingsTab>(() => initialSettingsTab(requestedTab, localStore()));
  const [form, setForm] = useState<Settings>(settings);
  const { rows: banks, reload: reloadBanks, readNow: readBanks } = useActiveList(true, () => api.listBanks(), 'Could not load bank accounts');
  const [saving, setSaving] = useState(false);
  const savePress = useOnePress();
  const [diagnosticsOpen, setDiagnosticsOpen] = useState(false);
  const numbers = useNumberFieldScope();

  // The header's theme switch changes the stored theme; the working copy follows it.
  useEffect(() => {
    setForm((f) => (f.theme === settings.theme ? f : { ...f, theme: settings.theme }));
  }, [settings.theme]);

  const select = (next: SettingsTab) => {
    setTab(next);
    rememberSettingsTab(next, localStore());
  };

  /** Answers whether the settings were stored. */
  const save = async (): Promise<boolean> => {
    const problem = saveBlocker(form);
    if (problem) {
      select('business');
      toast.error('Settings not saved', problem);
      return false;
    }
    // The defaults are checked as stored, and as shown while their tab is open.
    const outside = defaultsProblem(form) ?? numbers.problem;
    if (outside) {
      select('defaults');
      toast.error('Settings not saved', outside);
      return false;
    }
    setSaving(true);
    let stored = false;
    try {
      await api.saveSettings(settingsToSave(settings, form));
      stored = true;
      toast.success('Settings saved');
      await reloadSettings();
    } catch (e) {
      toast.error('Could not save settings', errorMessage(e));
    } finally {
      setSaving(false);
    }
    return stored;
  };

  const set = <K extends keyof Settings>(key: K, v: Settings[K]) => setForm((f) => ({ ...f, [key]: v }));

  const panel = (id: SettingsTab) => {
    switch (id) {
      case 'business':
        return (
          <div className="tovrin-stack">
            <BusinessFields idPrefix="settings" value={form} onChange={setForm} />
            <div className="tovrin-fields">
              <div className="tovrin-field tovrin-field--6">
                <TextInput
                  id="settings-signatoryName"
                  labelText="Authorised signatory name"
                  value={form.signatoryName}
                  onChange={(e) => set('signatoryName', e.target.value)}
                />
              </div>
              <div className="tovrin-field tovrin-field--6">
                <TextInput
                  id="settings-signatoryDesignation"
                  labelText="Signatory designation"
                  value={form.signatoryDesignation}
                  onChange={(e) => set('signatoryDesignation', e.target.value)}
                />
              </div>
            </div>
            <AssetPicker
              kind="signature"
              label="Default signature"
              value={form.signaturePath}
              onChange={(path) => set('signaturePath', path)}
            />
          </div>
        );
      case 'branding':
        return (
          <Tile>
            <LogoPicker idPrefix="settings" value={form} disabled={saving} onChange={(changed) => setForm((f) => ({ ...f, ...changed }))} />
          </Tile>
        );
      case 'bank':
        return (
          <BankAccountsPanel
            banks={banks}
            readBanks={readBanks}
            onSaved={(saved) => {
              setForm((f) => ({ ...f, defaultBankId: defaultAfterSave(f.defaultBankId, saved) }));
              void reloadBanks((rows) => banksAfterSave(rows, saved));
              toast.info('Click Save settings to keep a changed default account.');
            }}
            onDeleted={async (id) => {
              // The store moves the default to the oldest remaining account: show that one.
              const fresh = await reloadSettings();
              setForm((f) =>
                f.defaultBankId === id ? { ...f, defaultBankId: fresh ? fresh.defaultBankId : null } : f,
              );
              await reloadBanks();
            }}
          />
        );
      case 'defaults':
        return (
          <NumberFieldScopeContext.Provider value={numbers.scope}>
            <InvoiceDefaultsFields value={form} onChange={setForm} />
          </NumberFieldScopeContext.Provider>
        );
      case 'numbering':
        return <SeriesPanel active={tab === 'numbering'} />;
      case 'templates':
        return (
          <div className="tovrin-stack">
            <p>
              The template, page size and margins are chosen next to the preview on the New invoice screen. The
              default page setup is saved from there.
            </p>
            <p className="tovrin-muted">Export mode (searchable or flattened) is chosen when you issue an invoice.</p>
          </div>
        );
      case 'fonts':
        return (
          <Tile>
            <FontsPanel />
          </Tile>
        );
      case 'data':
        return <DataTab settings={settings} onSettingsChanged={() => void reloadSettings()} />;
      case 'integrations':
        return <IntegrationsTab active={tab === 'integrations'} />;
    }
  };

  return (
    <div className="tovrin-page">
      <h1 className="tovrin-page__title" tabIndex={-1}>
        Settings
      </h1>
      <p className="tovrin-page__subtitle">Business details, branding, defaults, bank accounts and integrations.</p>
      <Tabs selectedIndex={settingsTabIndex(tab)} onChange={({ selectedIndex }) => select(SETTINGS_TABS[selectedIndex])}>
        <TabList aria-label="Settings sections" contained>
          {SETTINGS_TABS.map((id) => (
            <Tab key={id}>{SETTINGS_TAB_LABELS[id]}</Tab>
          ))}
        </TabList>
        <TabPanels>
          {SETTINGS_TABS.map((id) => (
            <TabPanel key={id} className="tovrin-settings__panel">
              {tab === id && panel(id)}
            </TabPanel>
          ))}
        </TabPanels>
      </Tabs>
      <div className="tovrin-actions">
        <Button kind="primary" disabled={saving || savePress.busy} onClick={(e: React.MouseEvent) => savePress.run(save, { event: e, payload: form })}>
          {saving ? 'Saving…' : 'Save settings'}
        </Button>
      </div>
      <p className="tovrin-settings__diagnostics">
        <Link
          href="#"
          size="sm"
          onClick={(e: React.MouseEvent) => {
            e.preventDefault();
            if (DiagnosticsDialog) setDiagnosticsOpen(true);
            else toast.info('Diagnostics are not available in this build yet.');
          }}
        >
          Diagnostics
        </Link>
      </p>
      {DiagnosticsDialog && <DiagnosticsDialog open={diagnosticsOpen} onClose={() => setDiagnosticsOpen(false)} />}
    </div>
  );
}
