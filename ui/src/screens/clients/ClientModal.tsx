// Add or edit a saved client. Checks run as the user types; the address text is composed from
// the lines the way the core composes it. An edited client's fields follow its newer stored
// values where nothing was typed, and Save puts what was typed onto the client read afresh.

import { InlineNotification, Select, SelectItem, Stack, TextArea, TextInput } from '@carbon/react';
import { useEffect, useMemo, useState } from 'react';
import { api } from '../../app/api';
import { errorMessage } from '../../app/bridge';
import { useToast } from '../../app/ToastProvider';
import { blankClient } from '../../invoice/preview';
import { GST_CATEGORY_LABELS, STATES } from '../../invoice/states';
import { clientChecks, clientFields, clientForSave, clientFormFor, type ClientFields } from './clientForm';
import type { Client } from '../../app/records';
import { AppDialog } from '../shared/dialog/AppDialog';
import { useEntryFields } from '../shared/dialog/useEntryFields';
import { useOpening } from '../shared/dialog/useOpening';

export interface ClientModalProps {
  open: boolean;
  /** The client to edit, as its list draws it now; null for a new one. */
  client: Client | null;
  /** Reads the client as stored now (undefined when it is no longer stored); Save merges onto it. */
  readStored?: (id: number) => Promise<Client | undefined>;
  onClose: () => void;
  onSaved: (client: Client) => void;
}

type FieldEvent = { target: { value: string } };

export function ClientModal({ open, client, readStored, onClose, onSaved }: ClientModalProps) {
  const toast = useToast();
  const split = useMemo(() => clientFormFor(client ?? blankClient()).split, [client]);
  const { fields, type, onStored } = useEntryFields(open, client, (c: Client | null) => clientFields(c ?? blankClient()));
  const { terms, ...form } = fields;
  const [saving, setSaving] = useState(false);
  const [attempted, setAttempted] = useState(false);
  const opening = useOpening(open);

  useEffect(() => {
    if (!open) return;
    setSaving(false);
    setAttempted(false);
  }, [open]);

  const checks = clientChecks(form, terms, attempted);
  const text = (key: keyof ClientFields) => (e: FieldEvent) => type({ [key]: e.target.value } as Partial<ClientFields>);

  async function save() {
    setAttempted(true);
    if (checks.blocking !== null) return;
    setSaving(true);
    const stillOpen = opening();
    try {
      const { terms: termsNow, ...now } = readStored ? await onStored(readStored) : fields;
      // The client as stored may have brought values that fail a check beside what was typed: they show.
      if (clientChecks(now, termsNow, true).blocking !== null) {
        if (stillOpen()) setSaving(false);
        return;
      }
      const stored = await api.saveClient(clientForSave(now, termsNow));
      toast.success(now.id === null ? 'Client added' : 'Client updated', stored.name);
      if (stillOpen()) onSaved(stored);
    } catch (e) {
      toast.error('Could not save client', errorMessage(e));
      if (stillOpen()) setSaving(false);
    }
  }

  return (
    <AppDialog
      open={open}
      size="md"
      modalHeading={form.id === null || form.id === undefined ? 'New client' : 'Edit client'}
      primaryButtonText={saving ? 'Saving…' : 'Save client'}
      secondaryButtonText="Cancel"
      primaryButtonDisabled={saving}
      busy={saving}
      onRequestSubmit={save}
      onClose={onClose}
      preventCloseOnClickOutside
      selectorPrimaryFocus="#client-name"
    >
      {/* The fields exist only while open, so that a closed dialog leaves no second "Client name" on the page. */}
      {open ? (
        <Stack gap={5}>
          {split ? (
            <InlineNotification
              kind="info"
              lowContrast
              hideCloseButton
              title="Address split automatically"
              subtitle="This client has a free-text address. Check the lines below before saving."
            />
        ) : null}
        <TextInput
          id="client-name"
          labelText="Client name"
          value={form.name}
          onChange={text('name')}
          invalid={checks.shown.name !== undefined}
          invalidText={checks.shown.name}
        />
        <Select id="client-category" labelText="GST category" value={form.gstCategory} onChange={text('gstCategory')}>
          {Object.entries(GST_CATEGORY_LABELS).map(([id, label]) => (
            <SelectItem key={id} value={id} text={label} />
          ))}
        </Select>
        <TextInput
          id="client-gstin"
          labelText="GSTIN (optional)"
          value={form.gstin}
          onChange={(e: FieldEvent) => type({ gstin: e.target.value.toUpperCase() })}
          invalid={checks.shown.gstin !== undefined}
          invalidText={checks.shown.gstin}
        />
        <TextInput id="client-line1" labelText="Address line 1" value={form.addressLine1} onChange={text('addressLine1')} />
        <TextInput id="client-line2" labelText="Address line 2" value={form.addressLine2} onChange={text('addressLine2')} />
        <div className="tovrin-field-row tovrin-field-row--place">
          <TextInput id="client-city" labelText="City" value={form.city} onChange={text('city')} />
          <Select id="client-state" labelText="State (also the default place of supply)" value={form.stateCode} onChange={text('stateCode')}>
            <SelectItem value="" text="Not set" />
            {STATES.map((s) => (
              <SelectItem key={s.code} value={s.code} text={`${s.code} — ${s.name}`} />
            ))}
          </Select>
          <TextInput
            id="client-pincode"
            labelText="Pincode"
            inputMode="numeric"
            maxLength={6}
            value={form.pincode}
            onChange={text('pincode')}
            invalid={checks.shown.pincode !== undefined}
            invalidText={checks.shown.pincode}
          />
        </div>
        <div className="tovrin-field-row">
          <TextInput id="client-po" labelText="Default PO number (optional)" value={form.poNumber} onChange={text('poNumber')} />
          <TextInput
            id="client-terms"
            labelText="Payment terms (days, blank = default)"
            inputMode="numeric"
            value={terms}
            onChange={text('terms')}
            invalid={checks.shown.terms !== undefined}
            invalidText={checks.shown.terms}
          />
        </div>
        <TextArea
          id="client-notes"
          labelText="Default notes / payment terms text"
          helperText="Copied into the invoice notes when this client is picked and the notes are empty."
          rows={3}
          value={form.defaultNotes}
          onChange={text('defaultNotes')}
        />
      </Stack>
      ) : null}
    </AppDialog>
  );
}
