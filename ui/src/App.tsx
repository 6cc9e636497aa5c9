// The application: the frame's services (settings record, theme, navigation) composed with the
// screens. The start screen, the invoice editor, comes with the page; every other screen is a
// chunk of its own, loaded when it is first shown (or earlier, once the editor has drawn its
// first preview and the page is idle), so the editor's form and preview never wait for code they
// do not need. Once loaded, the invoice list and the clients page are mounted hidden, so that
// opening them costs only their rows.
import { InlineNotification, Loading, Theme } from '@carbon/react';
import { lazy, startTransition, Suspense, useCallback, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { api } from './app/api';
import { readFirstSettings, type FirstSettings } from './app/firstReads';
import { AppShell } from './app/AppShell';
import { errorMessage } from './app/bridge';
import { afterIssue } from './app/issueHold';
import { firstPreviewDrawn } from './app/startupTiming';
import type { Settings } from './app/records';
import { onSettingsChanged } from './app/settingsChanges';
import { applyTheme, normalizeTheme, readStoredTheme, toggledTheme } from './app/theme';
import { useToast } from './app/ToastProvider';
import { NavigateContext, SettingsContext, type SettingsAccess, type View } from './app/view';
import { InvoiceEditor } from './screens/InvoiceEditor';

const loadInvoices = () => import('./screens/InvoicesScreen');
const loadInvoiceDetail = () => import('./screens/InvoiceDetailScreen');
const loadClients = () => import('./screens/ClientsScreen');
const loadSettings = () => import('./screens/settings/SettingsScreen');
const loadSetup = () => import('./screens/setup/FirstRunSetup');

const InvoicesScreen = lazy(() => loadInvoices().then((m) => ({ default: m.InvoicesScreen })));
const InvoiceDetailScreen = lazy(() => loadInvoiceDetail().then((m) => ({ default: m.InvoiceDetailScreen })));
const ClientsScreen = lazy(() => loadClients().then((m) => ({ default: m.ClientsScreen })));
const SettingsScreen = lazy(() => loadSettings().then((m) => ({ default: m.SettingsScreen })));
const FirstRunSetup = lazy(() => loadSetup().then((m) => ({ default: m.FirstRunSetup })));

/** Time after the editor's first drawn preview at which the other screens are fetched, when the page is idle. */
const PRELOAD_AFTER_MS = 500;
/** The longest wait for that first preview (a page whose preview cannot draw still loads them). */
const PRELOAD_WAIT_MS = 6000;

function preloadScreens(onLoaded: () => void): () => void {
  let live = true;
  const load = () => {
    Promise.all([loadInvoices, loadClients, loadInvoiceDetail, loadSettings].map((chunk) => chunk())).then(
      () => {
        // A transition: the hidden screens' first render gives way to the user's input.
        if (live) startTransition(onLoaded);
      },
      () => undefined,
    );
  };
  let idle: number | null = null;
  let timer: ReturnType<typeof setTimeout> | null = null;
  void firstPreviewDrawn(PRELOAD_WAIT_MS).then(() => {
    if (!live) return;
    timer = setTimeout(() => {
      if (typeof requestIdleCallback === 'function') idle = requestIdleCallback(load, { timeout: 2000 });
      else load();
    }, PRELOAD_AFTER_MS);
  });
  return () => {
    live = false;
    if (timer !== null) clearTimeout(timer);
    if (idle !== null) cancelIdleCallback(idle);
  };
}

const loadingBlock = (
  <div className="tovrin-empty">
    <Loading description="Loading Tovrin" withOverlay={false} small />
  </div>
);

/** A screen loaded on demand: a loading indicator until its code is here. */
const OnDemand = ({ children }: { children: ReactNode }) => <Suspense fallback={loadingBlock}>{children}</Suspense>;


/**
 * `first`: the settings the page's first drawing starts from (see firstSettingsWithin); without
 * it the app reads them itself, showing a loading indicator meanwhile.
 */
export function App({ first }: { first?: FirstSettings }) {
  const toast = useToast();
  const [settings, setSettingsState] = useState<Settings | null>(first && 'settings' in first ? first.settings : null);
  // Every change of the record counts; a read that was overtaken by a newer change (a later
  // read, the setup's saved record, the theme switch) is dropped when it arrives.
  const generation = useRef(0);
  const setSettings = useCallback((s: Settings) => {
    generation.current += 1;
    setSettingsState(s);
  }, []);
  const [loading, setLoading] = useState(!first || 'pending' in first);
  const [loadError, setLoadError] = useState<string | null>(first && 'error' in first ? errorMessage(first.error) : null);
  const [view, setShownView] = useState<View>({ screen: 'new' });
  // A move asked for while an invoice is being issued waits for the issue to end.
  const setView = useCallback((next: View) => afterIssue(() => setShownView(next)), []);
  // The views kept mounted once shown (the invoice list and the clients page keep their filters,
  // sort and page between visits); each is first mounted when it is first shown, or hidden once
  // the page has loaded the other screens at idle.
  const shown = useRef(new Set<string>());
  shown.current.add(view.screen);
  const [preloaded, setPreloaded] = useState(false);
  const mounted = (screen: string) => preloaded || shown.current.has(screen);

  useEffect(() => {
    if (first && !('pending' in first)) return undefined;
    let live = true;
    (first ? first.pending : readFirstSettings()).then(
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

  const onboarded = settings?.onboarded === true;
  useEffect(() => (onboarded ? preloadScreens(() => setPreloaded(true)) : undefined), [onboarded]);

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
    content = loadingBlock;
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
      <OnDemand>
        <div data-screen="setup">
          <FirstRunSetup
            settings={settings}
            onDone={(saved) => {
              setSettings(saved);
              setView({ screen: 'new' });
            }}
          />
        </div>
      </OnDemand>
    );
  } else {
    const screen = view.screen;
    const reload = () => void reloadSettings();
    content = (
      <AppShell view={screen} onNavigate={(id) => setView({ screen: id })} theme={theme} onToggleTheme={toggleTheme}>
        <div data-screen="new" hidden={screen !== 'new'}>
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
        </div>
        {mounted('invoices') && (
          <div data-screen="invoices" hidden={screen !== 'invoices'}>
            <OnDemand>
              <InvoicesScreen
                settings={settings}
                active={screen === 'invoices'}
                onOpenSettings={openSettings}
                onOpenInvoice={(id) => setView({ screen: 'invoice', id })}
              />
            </OnDemand>
          </div>
        )}
        {view.screen === 'invoice' && (
          <OnDemand>
            <div data-screen="invoice">
              <InvoiceDetailScreen
                key={view.id}
                invoiceId={view.id}
                settings={settings}
                onBack={() => setView({ screen: 'invoices' })}
                onOpenSettings={openSettings}
                onOpenDraft={(draftId) => setView({ screen: 'new', draftId })}
              />
            </div>
          </OnDemand>
        )}
        {mounted('clients') && (
          <div data-screen="clients" hidden={screen !== 'clients'}>
            <OnDemand>
              <ClientsScreen active={screen === 'clients'} tab={view.screen === 'clients' ? view.tab : undefined} />
            </OnDemand>
          </div>
        )}
        {view.screen === 'settings' && (
          <OnDemand>
            <div data-screen="settings">
              <SettingsScreen requestedTab={view.tab} />
            </div>
          </OnDemand>
        )}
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
