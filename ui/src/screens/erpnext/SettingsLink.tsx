import { Link } from '@carbon/react';
import type { MouseEvent, ReactNode } from 'react';

/** A link that opens Settings on Integrations. */
export function SettingsLink({ onOpen, children = 'Open Settings' }: { onOpen: () => void; children?: ReactNode }) {
  return (
    <Link
      href="#settings"
      onClick={(e: MouseEvent) => {
        e.preventDefault();
        onOpen();
      }}
    >
      {children}
    </Link>
  );
}

/** "ERPNext is not set up." with the way to Settings. */
export function NotSetUpLine({ onOpen, tail }: { onOpen: () => void; tail: string }) {
  return (
    <p className="tovrin-muted">
      ERPNext is not set up. <SettingsLink onOpen={onOpen}>Set it up in Settings, Integrations</SettingsLink>
      {tail}
    </p>
  );
}
