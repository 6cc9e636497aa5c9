// The Bank & payments tab: the stored accounts, the dialog to add or edit one, and deletion (one
// question and one call per press, held until the list shows the account gone).
import { Button, Table, TableBody, TableCell, TableContainer, TableHead, TableHeader, TableRow } from '@carbon/react';
import { useMemo, useRef, useState } from 'react';
import { api } from '../../app/api';
import { errorMessage } from '../../app/bridge';
import { confirm } from '../../app/plugins';
import type { BankAccount } from '../../app/records';
import { useToast } from '../../app/ToastProvider';
import { entryReader } from '../shared/list/storedEntries';
import { useEditedEntry } from '../shared/list/useEditedEntry';
import { useOnePress } from '../shared/press/useOnePress';
import { BankAccountModal } from './BankAccountModal';

export interface BankAccountsPanelProps {
  banks: BankAccount[];
  /** Reads the accounts as stored now (and shows them). */
  readBanks: () => Promise<BankAccount[]>;
  /** After the dialog stored an account. */
  onSaved: (saved: BankAccount) => void;
  /** After an account was deleted; the deletion counts as running until its promise settles. */
  onDeleted: (id: number) => Promise<void> | void;
}

export function BankAccountsPanel({ banks, readBanks, onSaved, onDeleted }: BankAccountsPanelProps) {
  const toast = useToast();
  const [dialogOpen, setDialogOpen] = useState(false);
  const [account, setAccount] = useEditedEntry(banks);
  const readBank = useMemo(() => entryReader(readBanks), [readBanks]);
  const launcher = useRef<HTMLElement | null>(null);
  const deleting = useOnePress();

  const open = (picked: BankAccount | null, button: HTMLElement) => {
    launcher.current = button;
    setAccount(picked);
    setDialogOpen(true);
  };

  const remove = async (bank: BankAccount) => {
    const ok = await confirm(`Delete bank account “${bank.bankName}”?`, { title: 'Delete bank account', kind: 'warning' });
    if (!ok) return;
    try {
      await api.deleteBank(bank.id);
    } catch (e) {
      toast.error('Could not delete bank account', errorMessage(e));
      return;
    }
    await onDeleted(bank.id);
  };

  return (
    <div className="tovrin-stack">
      <div>
        <h3 className="tovrin-section-title">Bank accounts</h3>
        {banks.length === 0 ? (
          <p className="tovrin-muted">No bank accounts yet.</p>
        ) : (
          <TableContainer>
            <Table aria-label="Bank accounts" size="md">
              <TableHead>
                <TableRow>
                  <TableHeader>Bank</TableHeader>
                  <TableHeader>Account name</TableHeader>
                  <TableHeader>Account no.</TableHeader>
                  <TableHeader>IFSC</TableHeader>
                  <TableHeader>Default</TableHeader>
                  <TableHeader>Actions</TableHeader>
                </TableRow>
              </TableHead>
              <TableBody>
                {banks.map((b) => (
                  <TableRow key={b.id}>
                    <TableCell>{b.bankName}</TableCell>
                    <TableCell>{b.accountName}</TableCell>
                    <TableCell>{b.accountNo}</TableCell>
                    <TableCell>{b.ifsc}</TableCell>
                    <TableCell>{b.isDefault ? 'Yes' : 'No'}</TableCell>
                    <TableCell>
                      <Button kind="ghost" size="sm" onClick={(e) => open(b, e.currentTarget)}>
                        Edit
                      </Button>
                      <Button
                        kind="ghost"
                        size="sm"
                        disabled={deleting.busy}
                        onClick={(e: React.MouseEvent) => deleting.run(() => remove(b), { event: e })}
                      >
                        Delete
                      </Button>
                    </TableCell>
                  </TableRow>
                ))}
              </TableBody>
            </Table>
          </TableContainer>
        )}
      </div>
      <div>
        <Button kind="tertiary" onClick={(e) => open(null, e.currentTarget)}>
          Add bank account
        </Button>
      </div>
      <BankAccountModal
        open={dialogOpen}
        account={account}
        readStored={readBank}
        returnFocusTo={launcher.current}
        onClose={() => setDialogOpen(false)}
        onSaved={(saved) => {
          setDialogOpen(false);
          onSaved(saved);
        }}
      />
    </div>
  );
}
