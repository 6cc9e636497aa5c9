// The unattended self-test: when the core names a report file, run the diagnostics and the
// end-to-end steps, then hand the report to the core, which ends the process with its verdict.

import { invoke } from '../../app/bridge';
import { firstPreviewDrawn } from '../../app/startupTiming';
import type { DiagnosticsReport } from '../diagnostics/report';
import { createStepLog, type StepLog, type StepRecord } from './stepLog';

/**
 * The watchdog ends a run that made no progress (no diagnostics check, no finished step) for this
 * long: a step that hangs is caught, while a machine that is merely busy finishes its run.
 */
export const SELFTEST_WATCHDOG_MS = 120_000;

export interface SelfTestReport {
  ok: boolean;
  error?: string;
  startedAt: string;
  totalMs: number;
  userAgent: string;
  renderMode: 'worker' | 'main' | 'unknown';
  steps: StepRecord[];
  diagnostics: DiagnosticsReport | null;
  /** When the page started (epoch ms) and drew its first preview (ms after that, null when none came). */
  startup?: { timeOrigin: number; firstPreviewMs: number | null };
}

/** How long the run waits for the start screen's first preview before it starts its checks. */
export const FIRST_PREVIEW_WAIT_MS = 30_000;

export interface RunnerDeps {
  config(): Promise<string | null>;
  report(json: string, ok: boolean): Promise<unknown>;
  /** Waits for the start screen's first drawn preview: its time since the page's start, or null. */
  firstPreview?(): Promise<number | null>;
  /** Loads what the run needs (the diagnostics, the steps, the render client). */
  load(): Promise<{
    runDiagnostics(onProgress: (r: DiagnosticsReport) => void): Promise<DiagnosticsReport>;
    runSteps(log: StepLog, reportPath: string): Promise<void>;
    renderMode(): 'worker' | 'main';
  }>;
  target?: Pick<Window, 'addEventListener' | 'removeEventListener'>;
  userAgent?: string;
  watchdogMs?: number;
}

export function failedChecks(d: DiagnosticsReport): string[] {
  return d.sections.flatMap((s) => s.checks.filter((c) => c.status === 'fail').map((c) => `${s.title} / ${c.label}: ${c.detail ?? ''}`));
}

/** Runs the self-test when it is enabled; resolves once the report was handed over (or not). */
export async function runSelfTestMode(deps: RunnerDeps): Promise<SelfTestReport | null> {
  let path: string | null;
  try {
    path = await deps.config();
  } catch {
    return null;
  }
  if (!path) return null;
  const reportPath = path;
  const started = Date.now();
  const startedAt = new Date(started).toISOString();
  const log = createStepLog();
  let diagnostics: DiagnosticsReport | null = null;
  let renderMode: () => SelfTestReport['renderMode'] = () => 'unknown';
  let finished: SelfTestReport | null = null;
  let startup: SelfTestReport['startup'];
  const target = deps.target ?? window;

  let settle!: (r: SelfTestReport) => void;
  const done = new Promise<SelfTestReport>((resolve) => {
    settle = resolve;
  });

  const finish = (ok: boolean, error?: string) => {
    if (finished) return;
    if (watchdog !== undefined) clearTimeout(watchdog);
    target.removeEventListener('error', onError as EventListener);
    target.removeEventListener('unhandledrejection', onRejection as EventListener);
    finished = {
      ok,
      ...(error !== undefined ? { error } : {}),
      startedAt,
      totalMs: Math.round(Date.now() - started),
      userAgent: deps.userAgent ?? navigator.userAgent,
      renderMode: renderMode(),
      steps: [...log.steps],
      diagnostics,
      ...(startup ? { startup } : {}),
    };
    const report = finished;
    deps.report(JSON.stringify(report, null, 2), report.ok).catch((e) => {
      console.error('self-test report could not be written', e);
    });
    settle(report);
  };

  let watchdog: ReturnType<typeof setTimeout> | undefined;
  const progressed = () => {
    if (finished) return;
    if (watchdog !== undefined) clearTimeout(watchdog);
    watchdog = setTimeout(() => finish(false, 'timeout'), deps.watchdogMs ?? SELFTEST_WATCHDOG_MS);
  };
  progressed();
  const onError = (e: ErrorEvent) => finish(false, `uncaught error: ${e.message ?? String(e.error)}`);
  const onRejection = (e: PromiseRejectionEvent) => {
    const reason = e.reason instanceof Error ? e.reason.message : String(e.reason);
    finish(false, `unhandled rejection: ${reason}`);
  };
  target.addEventListener('error', onError as EventListener);
  target.addEventListener('unhandledrejection', onRejection as EventListener);

  (async () => {
    // The start screen draws its preview first, so that its timing is the user's and not the checks':
    // the run's own code is fetched only after it.
    if (deps.firstPreview) startup = { timeOrigin: performance.timeOrigin, firstPreviewMs: await deps.firstPreview() };
    const parts = await deps.load();
    renderMode = parts.renderMode;
    await log.run('diagnostics: render, rasterise, fingerprint, flatten', async () => {
      const r = await parts.runDiagnostics((progress) => {
        diagnostics = progress;
        progressed();
      });
      diagnostics = r;
      const fails = failedChecks(r);
      return { ok: r.passed, detail: fails.length ? fails.join('\n') : 'all checks passed' };
    });
    progressed();
    await parts.runSteps({
      steps: log.steps,
      async run(name, work) {
        const record = await log.run(name, work);
        progressed();
        return record;
      },
    }, reportPath);
    finish(log.steps.every((s) => s.ok));
  })().catch((e) => {
    finish(false, e instanceof Error ? `${e.name}: ${e.message}\n${e.stack ?? ''}` : String(e));
  });

  return done;
}

/** The runner with the page's own pieces, started once the page's script has loaded. */
export function startSelfTestMode(): void {
  void runSelfTestMode({
    config: () => invoke<string | null>('selftest_config'),
    report: (json, ok) => invoke('selftest_report', { json, ok }),
    async load() {
      const [{ runSelfTest }, { browserSelfTestDeps }, { runE2eSteps }, { checkExportFeedbackRenders }, pipeline, { api }, { getRenderClient }] = await Promise.all([
        import('../diagnostics/runSelfTest'),
        import('../diagnostics/browserDeps'),
        import('./e2eSteps'),
        import('./checkExportFeedback'),
        import('../shared/export/pipeline'),
        import('../../app/api'),
        import('../shared/render/renderClient'),
      ]);
      return {
        runDiagnostics: (onProgress) => runSelfTest(browserSelfTestDeps(), onProgress),
        runSteps: (log, reportPath) =>
          runE2eSteps(log, reportPath, {
            api,
            issueAndArchive: pipeline.issueAndArchive,
            runExport: pipeline.runExport,
            checkExportFeedbackRenders,
          }),
        renderMode: () => getRenderClient().mode,
      };
    },
    firstPreview: () => firstPreviewDrawn(FIRST_PREVIEW_WAIT_MS),
  });
}
