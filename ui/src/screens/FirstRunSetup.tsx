import { Button } from '@carbon/react';
import { useState } from 'react';
import { api } from '../app/api';
import { errorMessage } from '../app/bridge';
import type { Settings } from '../app/records';

export interface FirstRunSetupProps {
  settings: Settings;
  /** Called with the saved settings when the setup is finished. */
  onDone: (saved: Settings) => void;
}

/** Stand-in for the first-run setup: it only marks the setup as done. */
export function FirstRunSetup({ settings, onDone }: FirstRunSetupProps) {
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const finish = async () => {
    setBusy(true);
    setError(null);
    try {
      onDone(await api.saveSettings({ ...settings, onboarded: true }));
    } catch (e) {
      setError(errorMessage(e));
      setBusy(false);
    }
  };
  return (
    <div className="tovrin-page">
      <h1 className="tovrin-page__title">Welcome to Tovrin</h1>
      <p className="tovrin-page__subtitle">The guided setup is not available in this build yet.</p>
      {error && <p role="alert">{error}</p>}
      <Button kind="primary" disabled={busy} onClick={finish}>
        Continue
      </Button>
    </div>
  );
}
