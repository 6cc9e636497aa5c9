import { InlineNotification } from '@carbon/react';
import { Component, type ReactNode } from 'react';

interface Props {
  /** Whether the export result says that the file was written. */
  saved: boolean;
  children: ReactNode;
}

/**
 * Keeps a crash of the export notices from taking the screen with it. "The PDF was still saved"
 * is said only when the result says so; a crash before or during the export is a failure.
 */
export class ExportNoticeBoundary extends Component<Props, { error: Error | null }> {
  state: { error: Error | null } = { error: null };

  static getDerivedStateFromError(error: unknown) {
    return { error: error instanceof Error ? error : new Error(String(error)) };
  }

  render() {
    const { error } = this.state;
    if (!error) return this.props.children;
    return this.props.saved ? (
      <InlineNotification
        kind="warning"
        lowContrast
        hideCloseButton
        title=""
        subtitle={`The export result could not be shown (${error.message}). The PDF was still saved.`}
      />
    ) : (
      <InlineNotification kind="error" lowContrast hideCloseButton title="The PDF was not exported" subtitle={error.message} />
    );
  }
}

/** A new export gets a fresh boundary. */
export const requestKey = (r: { invoice: { id: number }; mode: string; source: string } | null | undefined): string =>
  r ? `${r.invoice.id}-${r.mode}-${r.source}` : 'none';
