// The Diagnostics dialog behind the Settings screen's "Diagnostics" link: runs the checks on
// opening, shows each section as it fills, and copies the text report.

import { Button, InlineLoading, InlineNotification, ModalBody, ModalFooter, ModalHeader, Tag } from '@carbon/react';
import { useCallback, useEffect, useRef, useState } from 'react';
import { AppComposedDialog } from '../shared/dialog/AppComposedDialog';
import { browserSelfTestDeps } from './browserDeps';
import { reportToText, type CheckStatus, type DiagnosticsReport } from './report';
import { runSelfTest, type SelfTestDeps } from './runSelfTest';
import './diagnostics.scss';

const TAGS: Record<CheckStatus, { type: 'green' | 'red' | 'gray'; text: string }> = {
  pass: { type: 'green', text: 'Pass' },
  fail: { type: 'red', text: 'Fail' },
  info: { type: 'gray', text: 'Info' },
};

export interface DiagnosticsModalProps {
  open: boolean;
  onClose: () => void;
  /** The checks' dependencies (the page's own by default), for a run that stops once `signal` aborts. */
  deps?: (signal: AbortSignal) => SelfTestDeps;
  copyText?: (text: string) => Promise<void>;
}

const clipboardCopy = (text: string) => {
  if (!navigator.clipboard) return Promise.reject(new Error('no clipboard'));
  return navigator.clipboard.writeText(text);
};

export function DiagnosticsModal({ open, onClose, deps = browserSelfTestDeps, copyText = clipboardCopy }: DiagnosticsModalProps) {
  const [report, setReport] = useState<DiagnosticsReport | null>(null);
  const [running, setRunning] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const [copied, setCopied] = useState<'ok' | 'failed' | null>(null);
  const runs = useRef(0);
  // The latest run: how to stop it and when it has let go of the renderer.
  const latest = useRef<{ stop: AbortController; settled: Promise<void> } | null>(null);

  const abandon = () => {
    runs.current += 1;
    latest.current?.stop.abort();
  };

  const start = useCallback(() => {
    // A run abandoned by closing or "Run again" stops at its next check, and the new one starts
    // once it has: two runs at once would supersede each other's renders.
    latest.current?.stop.abort();
    const previous = latest.current?.settled ?? Promise.resolve();
    runs.current += 1;
    const mine = runs.current;
    const stop = new AbortController();
    setReport(null);
    setFailure(null);
    setCopied(null);
    setRunning(true);
    const run = previous
      .then(() => {
        stop.signal.throwIfAborted();
        return runSelfTest(deps(stop.signal), (progress) => {
          if (runs.current === mine) setReport(progress);
        }, stop.signal);
      })
      .then((done) => {
        if (runs.current === mine) setReport(done);
      })
      .catch((e) => {
        if (runs.current === mine) setFailure(e instanceof Error ? e.message : String(e));
      })
      .finally(() => {
        if (runs.current === mine) setRunning(false);
      });
    latest.current = { stop, settled: run.then(() => undefined, () => undefined) };
  }, [deps]);

  useEffect(() => {
    if (open) start();
    else abandon();
  }, [open, start]);

  const close = () => {
    abandon();
    setRunning(false);
    onClose();
  };

  const copy = () => {
    if (!report) return;
    copyText(reportToText(report)).then(() => setCopied('ok'), () => setCopied('failed'));
  };

  return (
    <AppComposedDialog open={open} title="Diagnostics" size="md" preventCloseOnClickOutside onClose={close} className="tovrin-diagnostics">
      <ModalHeader label="Settings" title="Diagnostics" />
      <ModalBody hasScrollingContent aria-label="Diagnostics results">
        <p>Renders two sample invoices in this app's own renderer, reads them back and compares them with the reference layouts. Nothing is saved or sent.</p>
        {failure ? <InlineNotification kind="error" lowContrast hideCloseButton title="The self-test could not run" subtitle={failure} /> : null}
        {report?.done ? (
          report.passed ? (
            <InlineNotification kind="success" lowContrast hideCloseButton title="All checks passed" />
          ) : (
            <InlineNotification kind="error" lowContrast hideCloseButton title="Some checks failed" subtitle="Copy the report and include it when you report the problem." />
          )
        ) : null}
        {report?.sections.map((s, i) => (
          <section key={i} className="tovrin-diagnostics__section">
            <h4 className="tovrin-section-title">{s.title}</h4>
            <ul className="tovrin-diagnostics__checks">
              {s.checks.map((c, j) => (
                <li key={j}>
                  <Tag type={TAGS[c.status].type} size="sm">{TAGS[c.status].text}</Tag>
                  <span className="tovrin-diagnostics__label">{c.label}</span>
                  {c.ms !== undefined ? <span className="tovrin-muted"> {c.ms} ms</span> : null}
                  {c.detail ? <pre className="tovrin-diagnostics__detail">{c.detail}</pre> : null}
                </li>
              ))}
            </ul>
          </section>
        ))}
        {running ? <InlineLoading description="Running checks…" /> : null}
        {copied === 'ok' ? <InlineNotification kind="success" lowContrast title="Report copied" onClose={() => { setCopied(null); return true; }} /> : null}
        {copied === 'failed' ? <InlineNotification kind="error" lowContrast title="Could not copy" subtitle="The clipboard is not available here." onClose={() => { setCopied(null); return true; }} /> : null}
      </ModalBody>
      <ModalFooter>
        <Button kind="secondary" disabled={running} onClick={start}>
          Run again
        </Button>
        <Button kind="secondary" disabled={!report} onClick={copy}>
          Copy report
        </Button>
        <Button kind="primary" onClick={close}>
          Close
        </Button>
      </ModalFooter>
    </AppComposedDialog>
  );
}
