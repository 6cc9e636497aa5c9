// "Unfinished drafts": the saved drafts with resume and delete.

import { Button, Table, TableBody, TableCell, TableHead, TableHeader, TableRow, Tag } from '@carbon/react';
import type { DraftListRow } from '../../app/records';
import { draftTimeText } from './editorForm';
import { AppDialog } from '../shared/dialog/AppDialog';

export interface DraftsModalProps {
  open: boolean;
  drafts: DraftListRow[];
  openDraftId: number | null;
  onResume: (id: number) => void;
  onDelete: (id: number) => void;
  onClose: () => void;
}

export function DraftsModal({ open, drafts, openDraftId, onResume, onDelete, onClose }: DraftsModalProps) {
  return (
    <AppDialog open={open} passiveModal size="md" modalHeading="Unfinished drafts" onClose={onClose}>
      {drafts.length === 0 ? (
        <p>No drafts.</p>
      ) : (
        <Table aria-label="Unfinished drafts" size="md">
          <TableHead>
            <TableRow>
              <TableHeader>Client</TableHeader>
              <TableHeader>Last edited</TableHeader>
              <TableHeader>Actions</TableHeader>
            </TableRow>
          </TableHead>
          <TableBody>
            {drafts.map((d) => (
              <TableRow key={d.id}>
                <TableCell>{d.clientName || '—'}</TableCell>
                <TableCell>{draftTimeText(d.updatedAt)}</TableCell>
                <TableCell>
                  {d.id === openDraftId ? (
                    <Tag size="sm" type="green">Open now</Tag>
                  ) : (
                    <span className="tovrin-row-actions">
                      <Button kind="ghost" size="sm" onClick={() => onResume(d.id)}>
                        Resume
                      </Button>
                      <Button kind="ghost" size="sm" onClick={() => onDelete(d.id)}>
                        Delete draft
                      </Button>
                    </span>
                  )}
                </TableCell>
              </TableRow>
            ))}
          </TableBody>
        </Table>
      )}
    </AppDialog>
  );
}
