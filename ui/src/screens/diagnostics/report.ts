// The diagnostics report and its plain-text form.

export type CheckStatus = 'pass' | 'fail' | 'info';

export interface Check {
  label: string;
  status: CheckStatus;
  detail?: string;
  ms?: number;
}

export interface Section {
  title: string;
  checks: Check[];
}

export interface DiagnosticsReport {
  startedAt: string;
  sections: Section[];
  done: boolean;
  passed: boolean;
}

export const MAX_FLATTEN_STALL_MS = 500;
export const MIN_INK_RATIO = 0.003;

export function reportToText(report: DiagnosticsReport): string {
  const lines = [`Tovrin diagnostics ${report.startedAt}`];
  lines.push(report.done ? (report.passed ? 'RESULT: all checks passed' : 'RESULT: FAILED') : 'RESULT: running');
  lines.push('');
  for (const s of report.sections) {
    lines.push(`== ${s.title}`);
    for (const c of s.checks) {
      lines.push(`[${c.status.toUpperCase()}] ${c.label}${c.ms !== undefined ? ` (${c.ms} ms)` : ''}`);
      if (c.detail) for (const d of c.detail.split('\n')) lines.push(`    ${d}`);
    }
    lines.push('');
  }
  return lines.join('\n');
}
