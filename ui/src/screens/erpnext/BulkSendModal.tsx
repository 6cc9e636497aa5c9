// Sends chosen invoices to ERPNext one after the other, with the choice of draft or submit,
// showing each result as it arrives.
import { ProgressBar, RadioButton, RadioButtonGroup, Tag } from '@carbon/react';
import { useEffect, useRef, useState } from 'react';
import { api } from '../../app/api';
import type { ErpnextInvoicePushResult } from '../../app/records';
import { sendInvoicesInTurn, type PushInvoice, type SendTarget } from './bulkSend';
import { bulkHeading, bulkResultDetail, bulkResultTag, bulkSendLabel, leftOutText, summarizeBulkSend } from './pushRules';
import './erpnextControls.scss';
import { AppDialog } from '../shared/dialog/AppDialog';

export interface BulkSendModalProps {
  open: boolean;
  invoices: readonly SendTarget[];
  /** Invoices of the selection that are not sent (cancelled ones). */
  leftOut: number;
  defaultSubmit: boolean;
  onClose: () => void;
  /** Gets every result once the run is over, also when the dialog was closed meanwhile. */
  onFinished: (results: ErpnextInvoicePushResult[]) => void;
  push?: PushInvoice;
}

type Phase = 'confirm' | 'running' | 'done';

export function BulkSendModal({ open, invoices, leftOut, defaultSubmit, onClose, onFinished, push }: BulkSendModalProps) {
  const [submit, setSubmit] = useState(defaultSubmit);
  const [phase, setPhase] = useState<Phase>('confirm');
  const [results, setResults] = useState<ErpnextInvoicePushResult[]>([]);
  const finished = useRef(onFinished);
  finished.current = onFinished;

  useEffect(() => {
    if (open) {
      setSubmit(defaultSubmit);
      setPhase('confirm');
      setResults([]);
    }
  }, [open, defaultSubmit]);

  const run = async () => {
    setPhase('running');
    setResults([]);
    const all = await sendInvoicesInTurn(
      invoices,
      submit,
      push ?? ((id, s) => api.erpnextPushInvoice(id, s)),
      (r) => setResults((list) => [...list, r]),
    );
    setPhase('done');
    finished.current(all);
  };

  const running = phase === 'running';
  const summary = phase === 'done' ? summarizeBulkSend(results) : null;
  const heading = running ? 'Sending to ERPNext' : phase === 'done' ? 'Send finished' : bulkHeading(invoices);

  return (
    <AppDialog
      open={open}
      size="sm"
      className={running ? 'tovrin-bulk tovrin-bulk--running' : 'tovrin-bulk'}
      modalHeading={heading}
      passiveModal={running}
      primaryButtonText={phase === 'done' ? 'Close' : bulkSendLabel(invoices.length)}
      secondaryButtonText={phase === 'done' ? undefined : 'Cancel'}
      primaryButtonDisabled={phase === 'confirm' && invoices.length === 0}
      preventCloseOnClickOutside
      onRequestSubmit={() => (phase === 'confirm' ? run() : phase === 'done' ? onClose() : undefined)}
      busy={running}
      onClose={onClose}
    >
      {phase === 'confirm' && (
        <div className="tovrin-stack">
          <RadioButtonGroup
            name="bulk-submit"
            legendText="What should ERPNext do with it?"
            orientation="vertical"
            valueSelected={submit ? 'submit' : 'draft'}
            onChange={(v) => setSubmit(v === 'submit')}
          >
            <RadioButton id="bulk-submit-draft" labelText="Save as a draft for review" value="draft" />
            <RadioButton id="bulk-submit-submit" labelText="Submit it (posts to the books)" value="submit" />
          </RadioButtonGroup>
          <p>
            An invoice that is already in ERPNext is never overwritten or created twice.
            {leftOutText(leftOut)}
          </p>
        </div>
      )}
      {running && (
        <ProgressBar
          label={`Sent ${results.length} of ${invoices.length}…`}
          value={results.length}
          max={Math.max(invoices.length, 1)}
          helperText={invoices[results.length] ? `Sending ${invoices[results.length].number}` : undefined}
        />
      )}
      {summary && (
        <p className="tovrin-bulk__summary">
          <strong>{summary.title}</strong>
        </p>
      )}
      {results.length > 0 && (
        <ul className="tovrin-bulk__results" aria-label="Send results">
          {results.map((r) => {
            const tag = bulkResultTag(r);
            return (
              <li key={r.invoiceId}>
                <Tag type={tag.colour} size="sm">
                  {tag.label}
                </Tag>
                <span className="tovrin-bulk__number">{r.number || `#${r.invoiceId}`}</span>
                <span className="tovrin-muted">{bulkResultDetail(r)}</span>
              </li>
            );
          })}
        </ul>
      )}
    </AppDialog>
  );
}
