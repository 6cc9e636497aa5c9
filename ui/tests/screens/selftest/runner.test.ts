// The self-test runner and its steps with fake dependencies.
import { describe, expect, it } from 'vitest';
import { runSelfTestMode, type RunnerDeps } from '../../../src/screens/selftest/runner';
import { runE2eSteps, type E2eDeps } from '../../../src/screens/selftest/e2eSteps';
import { bytesEqual, createStepLog, dirOf } from '../../../src/screens/selftest/stepLog';
import type { DiagnosticsReport } from '../../../src/screens/diagnostics/report';

const passedDiagnostics: DiagnosticsReport = { startedAt: 'x', done: true, passed: true, sections: [] };

class FakeTarget extends EventTarget {}

function runnerDeps(over: Partial<RunnerDeps> & { steps?: (log: ReturnType<typeof createStepLog>) => Promise<void>; mode?: 'worker' | 'main' } = {}) {
  const reports: Array<{ json: string; ok: boolean }> = [];
  const target = new FakeTarget();
  const deps: RunnerDeps = {
    config: async () => '/tmp/out/report.json',
    report: async (json, ok) => {
      reports.push({ json, ok });
    },
    load: async () => ({
      runDiagnostics: async (p) => {
        p(passedDiagnostics);
        return passedDiagnostics;
      },
      runSteps: over.steps ?? (async (log) => {
        await log.run('e2e: one', () => 'fine');
      }),
      renderMode: () => over.mode ?? 'worker',
    }),
    target: target as unknown as Window,
    userAgent: 'UA',
    ...over,
  };
  return { deps, reports, target };
}

describe('self-test runner', () => {
  it('does nothing without a report path, or when the config call fails', async () => {
    const none = runnerDeps({ config: async () => null });
    expect(await runSelfTestMode(none.deps)).toBeNull();
    const broken = runnerDeps({ config: async () => { throw new Error('x'); } });
    expect(await runSelfTestMode(broken.deps)).toBeNull();
    expect(none.reports).toEqual([]);
  });

  it('reports every step with the keys in order, once', async () => {
    const { deps, reports } = runnerDeps({ mode: 'main' });
    const r = await runSelfTestMode(deps);
    expect(r?.ok).toBe(true);
    expect(reports).toHaveLength(1);
    const parsed = JSON.parse(reports[0].json);
    expect(Object.keys(parsed)).toEqual(['ok', 'startedAt', 'totalMs', 'userAgent', 'renderMode', 'steps', 'diagnostics']);
    expect(parsed.renderMode).toBe('main');
    expect(parsed.steps.map((s: { name: string }) => s.name)).toEqual(['diagnostics: render, rasterise, fingerprint, flatten', 'e2e: one']);
    expect(parsed.steps[0].detail).toBe('all checks passed');
    expect(reports[0].json).toContain('\n  "ok": true');
  });

  it('waits for the first drawn preview before it loads its checks and reports when it came', async () => {
    const order: string[] = [];
    const { deps, reports } = runnerDeps({
      firstPreview: async () => {
        order.push('preview');
        return 812.5;
      },
      load: async () => {
        order.push('load');
        return {
          runDiagnostics: async () => {
            order.push('diagnostics');
            return passedDiagnostics;
          },
          runSteps: async () => {},
          renderMode: () => 'worker',
        };
      },
    });
    await runSelfTestMode(deps);
    expect(order).toEqual(['preview', 'load', 'diagnostics']);
    const parsed = JSON.parse(reports[0].json);
    expect(parsed.startup).toEqual({ timeOrigin: performance.timeOrigin, firstPreviewMs: 812.5 });
  });

  it('an uncaught error mid-run reports ok false at once, and later finishes are ignored', async () => {
    let release!: () => void;
    const { deps, reports, target } = runnerDeps({
      steps: async (log) => {
        await log.run('e2e: slow', () => new Promise<string>((r) => { release = () => r('late'); }));
      },
    });
    const running = runSelfTestMode(deps);
    await new Promise((r) => setTimeout(r, 10));
    const ev = new Event('error') as Event & { message: string };
    ev.message = 'boom';
    target.dispatchEvent(ev);
    const r = await running;
    expect(r).toMatchObject({ ok: false, error: 'uncaught error: boom', renderMode: 'worker' });
    expect(r?.steps.map((s) => s.name)).toEqual(['diagnostics: render, rasterise, fingerprint, flatten']);
    release();
    await new Promise((r) => setTimeout(r, 10));
    expect(reports).toHaveLength(1);
  });

  it('the watchdog counts from the last progress: a slow run that keeps finishing steps passes', async () => {
    const { deps } = runnerDeps({
      watchdogMs: 60,
      steps: async (log) => {
        for (let i = 0; i < 6; i += 1) await log.run(`e2e: ${i}`, () => new Promise<string>((r) => setTimeout(() => r('done'), 25)));
      },
    });
    const r = await runSelfTestMode(deps);
    expect(r).toMatchObject({ ok: true });
    expect(r?.steps).toHaveLength(7);
  });

  it('the watchdog ends a run that hangs with "timeout"', async () => {
    const { deps } = runnerDeps({ watchdogMs: 20, steps: () => new Promise(() => {}) });
    expect(await runSelfTestMode(deps)).toMatchObject({ ok: false, error: 'timeout' });
  });
});

function e2eFakes(opts: { archiveFails?: boolean; banks?: number } = {}) {
  const calls: string[] = [];
  let next = 1;
  const archive = new Map<number, Uint8Array>();
  const pdf = new Uint8Array([37, 80, 68, 70, 45, 49]);
  const deps: E2eDeps = {
    today: () => '2026-05-01',
    api: {
      getSettings: async () => ({ vendorName: '', vendorAddress: '', vendorStateCode: '', gstRegistration: 'unregistered', defaultTaxType: 'igst', defaultTaxRate: 18, defaultBankId: null, renderPrefs: '' }) as never,
      saveSettings: async (s) => { calls.push(`saveSettings ${s.vendorName} ${s.vendorStateCode} ${s.defaultBankId}`); return s; },
      listBanks: async () => (opts.banks === 0 && !calls.some((c) => c.startsWith('saveBank')) ? [] : [{ id: 5, label: 'Primary' } as never]),
      saveBank: async (b) => { calls.push(`saveBank ${b.label}`); return { ...b, id: 5 } as never; },
      archiveStatus: async () => ({ archived: true, sha256: 'h', fingerprint: 'f' }),
      readArchive: async (id) => archive.get(id) ?? new Uint8Array(),
      getLastExportDir: async () => '/r',
      cancelInvoice: async (id) => { calls.push(`cancel ${id}`); return { id, status: 'cancelled' } as never; },
      archivePdf: async () => { throw new Error('This invoice already has an archived original; the issued PDF cannot be replaced'); },
      writeExportFile: async (p) => p,
    },
    issueAndArchive: async (input) => {
      calls.push(`issue ${input.taxType} ${input.notes}`);
      const id = next++;
      if (opts.archiveFails) return { invoice: { id, number: `N${id}` } as never, archived: false, error: 'The PDF could not be rendered: x' };
      archive.set(id, pdf);
      return { invoice: { id, number: `N${id}`, archivedPdfSha256: 'h', archivedFingerprint: 'f' } as never, archived: true };
    },
    runExport: async (req, o) => {
      const path = (await o.io.chooseSavePath('ignored')) as string;
      await o.io.writeFile(path, pdf);
      return { path, mode: req.mode, invoice: req.invoice, ...(req.source === 'rerender' ? { identicalToIssued: true } : {}) };
    },
    checkExportFeedbackRenders: async () => ({ ok: true, detail: 'fine' }),
  };
  return { deps, calls };
}

describe('end-to-end steps', () => {
  it('a run where the issue step fails reports two steps only', async () => {
    const log = createStepLog();
    await runE2eSteps(log, '/r/report.json', e2eFakes({ archiveFails: true }).deps);
    expect(log.steps.map((s) => [s.name, s.ok])).toEqual([
      ['e2e: provision vendor and bank, get settings', true],
      ['e2e: issue and archive', false],
    ]);
    expect(log.steps[1].detail).toContain('The PDF could not be rendered: x');
  });

  it('provisions a missing bank, issues without tax when unregistered, passes all twelve steps and cancels both invoices', async () => {
    const log = createStepLog();
    const { deps, calls } = e2eFakes({ banks: 0 });
    await runE2eSteps(log, '/r/report.json', deps);
    expect(log.steps.filter((s) => !s.ok)).toEqual([]);
    expect(log.steps).toHaveLength(12);
    expect(calls).toEqual([
      'saveBank Primary',
      'saveSettings Self-test Vendor 29 5',
      'issue none Self-test invoice',
      'cancel 1',
      'issue none Self-test invoice 2',
      'cancel 2',
    ]);
    expect(log.steps[0].detail).toBe('Self-test Vendor, unregistered, state 29, bank "Primary"');
  });
});

describe('step helpers', () => {
  it.each([
    ['/tmp/a/report.json', '/tmp/a'],
    ['C:\\out\\r.json', 'C:\\out'],
    ['/r.json', '/'],
    ['r.json', ''],
  ])('dirOf(%j) is %j', (p, d) => {
    expect(dirOf(p)).toBe(d);
  });

  it('a thrown error fails its step with its name and message', async () => {
    const log = createStepLog();
    await log.run('x', () => { throw new TypeError('bad'); });
    expect(log.steps[0]).toMatchObject({ ok: false, detail: 'TypeError: bad' });
    expect(bytesEqual(new Uint8Array([1]), new Uint8Array([1, 2]))).toBe(false);
  });
});
