import { Tag, Tooltip } from '@carbon/react';
import type { ErpnextSyncStatus } from '../../app/records';
import { syncStatusTag } from './pushRules';

/** An invoice's ERPNext state as a coloured tag; the remote name or last error on hover and focus. */
export function SyncStatusTag({ status }: { status: ErpnextSyncStatus | null | undefined }) {
  const tag = syncStatusTag(status);
  const chip = (
    <Tag type={tag.colour} size="sm">
      {tag.label}
    </Tag>
  );
  if (!tag.tooltip) return chip;
  return (
    <Tooltip label={tag.tooltip} align="top">
      <span className="tovrin-erp-tag" tabIndex={0}>
        {chip}
      </span>
    </Tooltip>
  );
}
