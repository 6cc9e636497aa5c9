// A small tag in a table row: the toolkit's small tag, drawn without the check the toolkit's tag
// makes when it mounts (it measures its label for an ellipsis, which forces a layout of the page
// for every row drawn and then draws the tag again). The labels in the lists are short words.
import type { ReactNode } from 'react';

export type ListTagType = 'red' | 'magenta' | 'purple' | 'blue' | 'cyan' | 'teal' | 'green' | 'gray' | 'cool-gray' | 'warm-gray' | 'high-contrast' | 'outline';

export function ListTag({ type, children }: { type: ListTagType; children: string }): ReactNode {
  return (
    <div className={`cds--tag cds--tag--sm cds--layout--size-sm cds--tag--${type}`}>
      <span title={children} className="cds--tag__label">
        {children}
      </span>
    </div>
  );
}
