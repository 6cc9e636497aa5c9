import {
  Header,
  HeaderGlobalAction,
  HeaderGlobalBar,
  HeaderMenuItem,
  HeaderName,
  HeaderNavigation,
  SkipToContent,
} from '@carbon/react';
import { Asleep, Light } from '@carbon/icons-react';
import type { ReactNode } from 'react';
import type { ThemeId } from './theme';
import type { ViewId } from './view';

/** The views the navigation reaches directly (one invoice is reached from the list). */
export type NavId = Exclude<ViewId, 'invoice'>;


export const NAV_ITEMS: ReadonlyArray<{ id: NavId; label: string }> = [
  { id: 'new', label: 'New invoice' },
  { id: 'invoices', label: 'Invoices' },
  { id: 'clients', label: 'Clients' },
  { id: 'settings', label: 'Settings' },
];

export interface AppShellProps {
  view: ViewId;
  onNavigate: (view: NavId) => void;
  theme: ThemeId;
  onToggleTheme: () => void;
  children: ReactNode;
}

function isCurrent(item: ViewId, view: ViewId): boolean {
  return item === view || (item === 'invoices' && view === 'invoice');
}

export function AppShell({ view, onNavigate, theme, onToggleTheme, children }: AppShellProps) {
  const dark = theme === 'g100';
  return (
    <>
      <Header aria-label="Tovrin">
        <SkipToContent />
        <HeaderName href="#" prefix="" onClick={(e: React.MouseEvent) => e.preventDefault()}>
          <span className="tovrin-brand">
            <img
              className="tovrin-brand__logo"
              src={dark ? '/brand/kelmarcis-wordmark-dark.png' : '/brand/kelmarcis-wordmark-light.png'}
              alt="Kelmarcis"
            />
            <span className="tovrin-brand__divider" aria-hidden="true" />
            <span className="tovrin-brand__product">Tovrin</span>
          </span>
        </HeaderName>
        <HeaderNavigation aria-label="Tovrin navigation">
          {NAV_ITEMS.map((item) => (
            <HeaderMenuItem
              key={item.id}
              href={`#${item.id}`}
              isActive={isCurrent(item.id, view)}
              aria-current={isCurrent(item.id, view) ? 'page' : undefined}
              onClick={(e: React.MouseEvent) => {
                e.preventDefault();
                onNavigate(item.id);
              }}
            >
              {item.label}
            </HeaderMenuItem>
          ))}
        </HeaderNavigation>
        <HeaderGlobalBar>
          <div className="tovrin-header-action">
            <HeaderGlobalAction
              aria-label={dark ? 'Switch to light theme' : 'Switch to dark theme'}
              tooltipAlignment="end"
              onClick={onToggleTheme}
            >
              {dark ? <Light size={20} /> : <Asleep size={20} />}
            </HeaderGlobalAction>
          </div>
        </HeaderGlobalBar>
      </Header>
      <main id="main-content" className="tovrin-content">
        {children}
      </main>
    </>
  );
}
