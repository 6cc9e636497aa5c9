import { Table, TableBody, TableCell, TableHead, TableHeader, TableRow } from '@carbon/react';
import { SHORTCUT_ROWS } from './shortcuts';
import { AppDialog } from '../shared/dialog/AppDialog';

export function ShortcutsModal({ open, onClose }: { open: boolean; onClose: () => void }) {
  return (
    <AppDialog open={open} passiveModal size="sm" modalHeading="Keyboard shortcuts" onClose={onClose}>
      <Table aria-label="Keyboard shortcuts" size="sm">
        <TableHead>
          <TableRow>
            <TableHeader>Keys</TableHeader>
            <TableHeader>Action</TableHeader>
          </TableRow>
        </TableHead>
        <TableBody>
          {SHORTCUT_ROWS.map(([keys, action]) => (
            <TableRow key={keys}>
              <TableCell>
                <kbd>{keys}</kbd>
              </TableCell>
              <TableCell>{action}</TableCell>
            </TableRow>
          ))}
        </TableBody>
      </Table>
    </AppDialog>
  );
}
