import { InlineNotification, Tag } from '@carbon/react';
import type { ErpnextConnectionResult } from '../../../app/records';
import { SEVERITY_TITLE, connectedAsLine, orderedWarnings, versionsLine } from './erpnextForm';

/** What the connection test found: who, which versions, and the warnings by severity. */
export function TestResultView({ result, fresh }: { result: ErpnextConnectionResult; fresh: boolean }) {
  const warnings = orderedWarnings(result.warnings);
  return (
    <div className="tovrin-erp__result" aria-label="Connection test result">
      <p className="tovrin-erp__connected">
        {connectedAsLine(result)}{' '}
        {result.indiaCompliance ? (
          <Tag type="green" size="sm">
            India Compliance detected
          </Tag>
        ) : (
          <Tag type="warm-gray" size="sm">
            India Compliance not detected
          </Tag>
        )}
      </p>
      <p className="tovrin-muted">{versionsLine(result)}</p>
      {fresh ? (
        <InlineNotification
          kind="info"
          lowContrast
          hideCloseButton
          title="Save to keep this result"
          subtitle="Sending invoices needs a saved connection test."
        />
      ) : (
        <p className="tovrin-muted">Last saved test result.</p>
      )}
      {warnings.map((w, i) => (
        <InlineNotification
          key={`${w.code}-${i}`}
          kind={w.severity}
          lowContrast
          hideCloseButton
          title={SEVERITY_TITLE[w.severity]}
          subtitle={w.message}
        />
      ))}
      {warnings.length === 0 && <p>No problems found with the current settings.</p>}
      <p className="tovrin-muted">Test again after changing the mappings below to refresh these warnings.</p>
    </div>
  );
}
