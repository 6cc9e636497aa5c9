import { InlineNotification, Loading, Theme } from '@carbon/react';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { ClientsScreen } from '../screens/ClientsScreen';
import { FirstRunSetup } from '../screens/setup/FirstRunSetup';
import { InvoiceDetailScreen } from '../screens/InvoiceDetailScreen';
import { InvoiceEditor } from '../screens/InvoiceEditor';
import { InvoicesScreen } from '../screens/InvoicesScreen';
import { SettingsScreen } from '../screens/settings/SettingsScreen';
import { api } from './api';
import { AppShell } from './AppShell';
import { errorMessage } from './bridge';
import type { Settings } from './records';
import { onSettingsChanged } from './settingsChanges';
import { applyTheme, normalizeTheme, readStoredTheme, toggledTheme } from './theme';
import { useToast } from './ToastProvider';
import { NavigateContext, SettingsContext, type SettingsAccess, type View } from './view';


export function App() {
  const toast = useToast();
  const [settings, setSettingsState] = useState<Settings | null>(null);
  // Every change of the record counts; a read that was overtaken by a newer change (a later
  // read, the setup's saved record, the theme switch) is dropped when it arrives.
  const generation = useRef(0);
  const setSettings = useCallback((s: Settings) => {
    generation.current += 1;
    setSettingsState(s);
  }, []);
  const [loading, setLoading] = useState(true);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [view, setView] = useState<View>({ screen: 'new' });

  useEffect(() => {
    let live = true;
    api.getSettings().then(
      (s) => {
        if (!live) return;
        setSettings(s);
        setLoadError(null);
        setLoading(false);
      },
      (e) => {
        if (!live) return;
        setLoadError(errorMessage(e));
        setLoading(false);
      },
    );
    return () => {
      live = false;
    };
  }, []);

  // Later reads replace the record; a failure keeps the record held and says so.
  const reloadSettings = useCallback(async (): Promise<Settings | null> => {
    const mine = ++generation.current;
    try {
      const s = await api.getSettings();
      if (mine === generation.current) setSettingsState(s);
      return s;
    } catch (e) {
      toast.error('Could not read the settings again', errorMessage(e));
      return null;
    }
  }, [toast]);

  useEffect(() => onSettingsChanged(() => void reloadSettings()), [reloadSettings]);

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

  const openSettings = useCallback(() => setView({ screen: 'settings', tab: 'integrations' }), []);
  const settingsAccess = useMemo<SettingsAccess | null>(
    () => (settings ? { settings, reloadSettings } : null),
    [settings, reloadSettings],
  );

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
          setView({ screen: 'new' });
        }}
      />
    );
  } else {
    const screen = view.screen;
    const reload = () => void reloadSettings();
    content = (
      <AppShell view={screen} onNavigate={(id) => setView({ screen: id })} theme={theme} onToggleTheme={toggleTheme}>
        <InvoiceEditor
          settings={settings}
          onSettingsChanged={reload}
          active={screen === 'new'}
          onNew={() => setView({ screen: 'new' })}
          draftToOpen={view.screen === 'new' ? (view.draftId ?? null) : null}
          onDraftOpened={() => setView({ screen: 'new' })}
          theme={theme}
          onToggleTheme={toggleTheme}
        />
        <div hidden={screen !== 'invoices'}>
          <InvoicesScreen
            settings={settings}
            active={screen === 'invoices'}
            onOpenSettings={openSettings}
            onOpenInvoice={(id) => setView({ screen: 'invoice', id })}
          />
        </div>
        {view.screen === 'invoice' && (
          <InvoiceDetailScreen
            key={view.id}
            invoiceId={view.id}
            settings={settings}
            onBack={() => setView({ screen: 'invoices' })}
            onOpenSettings={openSettings}
            onOpenDraft={(draftId) => setView({ screen: 'new', draftId })}
          />
        )}
        <div hidden={screen !== 'clients'}>
          <ClientsScreen active={screen === 'clients'} tab={view.screen === 'clients' ? view.tab : undefined} />
        </div>
        {view.screen === 'settings' && <SettingsScreen requestedTab={view.tab} />}
      </AppShell>
    );
  }

  return (
    <Theme theme={theme} className="tovrin-theme">
      <NavigateContext.Provider value={setView}>
        {settingsAccess ? (
          <SettingsContext.Provider value={settingsAccess}>{content}</SettingsContext.Provider>
        ) : (
          content
        )}
      </NavigateContext.Provider>
    </Theme>
  );
}
