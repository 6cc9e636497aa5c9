// Texts of the preview pane.

import type { Finding } from '../../../pdf/audit/audit';

export function issuesLabel(issues: readonly Pick<Finding, 'severity'>[]): string {
  const errors = issues.filter((i) => i.severity === 'error').length;
  if (errors === 0) return `Issues (${issues.length})`;
  return `Issues (${issues.length}, ${errors} ${errors === 1 ? 'error' : 'errors'})`;
}
