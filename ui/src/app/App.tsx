import { InlineNotification, Loading, Theme } from '@carbon/react';
import { useCallback, useEffect, useState } from 'react';
import { ClientsScreen } from '../screens/ClientsScreen';
import { FirstRunSetup } from '../screens/FirstRunSetup';
import { InvoiceDetailScreen } from '../screens/InvoiceDetailScreen';
import { InvoiceEditor } from '../screens/InvoiceEditor';
import { InvoicesScreen } from '../screens/InvoicesScreen';
import { SettingsScreen, requestSettingsTab } from '../screens/SettingsScreen';
import { api } from './api';
import { AppShell, type ViewId } from './AppShell';
import { errorMessage } from './bridge';
import { applyTheme, normalizeTheme, readStoredTheme, toggledTheme } from './theme';
import { useToast } from './ToastProvider';
import type { Settings } from './types';


export function App() {
  const toast = useToast();
  const [settings, setSettings] = useState<Settings | null>(null);
  const [loading, setLoading] = useState(true);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [view, setView] = useState<ViewId>('new');
  const [invoiceId, setInvoiceId] = useState<number | null>(null);
  const [draftToOpen, setDraftToOpen] = useState<number | null>(null);

  const loadSettings = useCallback(async () => {
    try {
      const s = await api.getSettings();
      setSettings(s);
      setLoadError(null);
    } catch (e) {
      setLoadError(errorMessage(e));
    } finally {
      setLoading(false);
    }
  }, []);

  useEffect(() => {
    void loadSettings();
  }, [loadSettings]);

  const theme = settings ? normalizeTheme(settings.theme) : readStoredTheme();
  useEffect(() => {
    applyTheme(theme);
  }, [theme]);

  const toggleTheme = useCallback(async () => {
    if (!settings) return;
    const next: Settings = { ...settings, theme: toggledTheme(settings.theme) };
    setSettings(next);
    try {
      await api.saveSettings(next);
    } catch (e) {
      toast.error('Could not save the theme', errorMessage(e));
    }
  }, [settings, toast]);

  const reloadSettings = useCallback(() => {
    void loadSettings();
  }, [loadSettings]);

  const openSettings = useCallback(() => {
    requestSettingsTab('integrations');
    setView('settings');
  }, []);

  let content;
  if (loading) {
    content = (
      <div className="tovrin-empty">
        <Loading description="Loading Tovrin" withOverlay={false} small />
      </div>
    );
  } else if (loadError !== null || settings === null) {
    content = (
      <div className="tovrin-page">
        <InlineNotification
          kind="error"
          lowContrast
          hideCloseButton
          title="Could not start Tovrin"
          subtitle={loadError ?? ''}
        />
      </div>
    );
  } else if (!settings.onboarded) {
    content = (
      <FirstRunSetup
        settings={settings}
        onDone={(saved) => {
          setSettings(saved);
          setView('new');
        }}
      />
    );
  } else {
    content = (
      <AppShell view={view} onNavigate={setView} theme={theme} onToggleTheme={toggleTheme}>
        <InvoiceEditor
          settings={settings}
          onSettingsChanged={reloadSettings}
          active={view === 'new'}
          onNew={() => setView('new')}
          draftToOpen={draftToOpen}
          onDraftOpened={() => setDraftToOpen(null)}
          theme={theme}
          onToggleTheme={toggleTheme}
        />
        <div hidden={view !== 'invoices'}>
          <InvoicesScreen
            settings={settings}
            active={view === 'invoices'}
            onOpenSettings={openSettings}
            onOpenInvoice={(id) => {
              setInvoiceId(id);
              setView('invoice');
            }}
          />
        </div>
        {view === 'invoice' && invoiceId !== null && (
          <InvoiceDetailScreen
            key={invoiceId}
            invoiceId={invoiceId}
            settings={settings}
            onBack={() => setView('invoices')}
            onOpenSettings={openSettings}
            onOpenDraft={(draftId) => {
              setDraftToOpen(draftId);
              setView('new');
            }}
          />
        )}
        <div hidden={view !== 'clients'}>
          <ClientsScreen active={view === 'clients'} />
        </div>
        {view === 'settings' && <SettingsScreen settings={settings} onSaved={reloadSettings} />}
      </AppShell>
    );
  }

  return (
    <Theme theme={theme} className="tovrin-theme">
      {content}
    </Theme>
  );
}
