// The "Item presets" tab: saved line items that the editor adds in one click. An edited preset's
// fields follow its newer stored values where nothing was typed, and Save puts what was typed onto
// the preset read afresh.

import { Button, Loading, Select, SelectItem, Stack, Table, TableBody, TableCell, TableHead, TableHeader, TableRow, TextInput } from '@carbon/react';
import { Add } from '@carbon/icons-react';
import { useMemo, useState } from 'react';
import { api } from '../../app/api';
import { errorMessage } from '../../app/bridge';
import { useToast } from '../../app/ToastProvider';
import { UnitSelect } from '../../invoice/components/UnitSelect';
import { blankPreset } from '../../invoice/preview';
import { formatRupeePaise } from '../../invoice/helpers';
import { ConfirmDeleteModal } from '../shared/list/ConfirmDeleteModal';
import { entryReader, withStoredEntry } from '../shared/list/storedEntries';
import { useActiveList } from '../shared/list/useActiveList';
import { useConfirmedDelete } from '../shared/list/useConfirmedDelete';
import { useEditedEntry } from '../shared/list/useEditedEntry';
import { presetCanSave, presetDescriptionError, presetForSave, presetTypeText, rupeesTextToPaise } from './presetForm';
import type { ItemPresetInput as ItemPreset } from '../../app/records';
import { AppDialog } from '../shared/dialog/AppDialog';
import { useEntryFields } from '../shared/dialog/useEntryFields';
import { NumberField, NumberFieldScopeContext, useNumberFieldScope } from '../shared/fields/NumberField';
import { PRESET_MONEY_RANGE } from '../shared/fields/numberRange';

export interface ItemPresetsPanelProps {
  /** Whether the Clients screen is the current view. */
  active: boolean;
}

type FieldEvent = { target: { value: string } };

/** A preset's row key, which the focus follows across a read (data-entry-key). */
const presetKey = (id: number | null) => `preset-${id}`;

export function ItemPresetsPanel({ active }: ItemPresetsPanelProps) {
  const toast = useToast();
  const [open, setOpen] = useState(false);
  const [saving, setSaving] = useState(false);
  const [attempted, setAttempted] = useState(false);
  const { rows: presets, loading, reload, readNow } = useActiveList<ItemPreset>(active, () => api.listItemPresets(), 'Could not load item presets');
  const [entry, setEntry] = useEditedEntry(presets);
  const readPreset = useMemo(() => entryReader(readNow), [readNow]);
  const { fields: editing, type, onStored } = useEntryFields(open, entry, (p: ItemPreset | null) => ({ ...(p ?? blankPreset()) }));
  const deletion = useConfirmedDelete<ItemPreset>({
    remove: (id) => api.deleteItemPreset(id),
    deletedTitle: 'Preset deleted',
    failTitle: 'Could not delete preset',
    nameOf: (p) => p.description,
    entryKey: presetKey,
    onDeleted: () => void reload(),
  });
  // One wait for both dialogs: neither can save or delete while the other is at it.
  const busy = saving || deletion.busy;
  const numbers = useNumberFieldScope();

  function openEditor(preset: ItemPreset | null) {
    setAttempted(false);
    setEntry(preset);
    setOpen(true);
  }

  async function save() {
    if (!open) return;
    setAttempted(true);
    if (!presetCanSave(editing) || numbers.problem !== null) return;
    setSaving(true);
    try {
      const now = await onStored(readPreset);
      // The preset as stored may have brought values that fail a check beside what was typed: they show.
      if (!presetCanSave(now)) return;
      const record = presetForSave(now);
      const stored = await api.saveItemPreset(record);
      toast.success(now.id === null ? 'Preset added' : 'Preset updated', record.description);
      setOpen(false);
      void reload((rows) => withStoredEntry(rows, stored));
    } catch (e) {
      toast.error('Could not save preset', errorMessage(e));
    } finally {
      setSaving(false);
    }
  }

  if (loading) return <Loading description="Loading item presets" withOverlay={false} small />;

  const descriptionError = open && attempted ? presetDescriptionError(editing) : null;
  return (
    <div className="tovrin-presets">
      <div className="tovrin-presets__bar">
        <p className="tovrin-muted">Saved line items you can add to an invoice in one click.</p>
        <Button renderIcon={Add} onClick={() => openEditor(null)}>
          Add preset
        </Button>
      </div>
      {presets.length === 0 ? (
        <p className="tovrin-empty-note">No item presets yet.</p>
      ) : (
        <Table aria-label="Item presets">
          <TableHead>
            <TableRow>
              <TableHeader>Description</TableHeader>
              <TableHeader>HSN/SAC</TableHeader>
              <TableHeader>Type</TableHeader>
              <TableHeader>Amount</TableHeader>
              <TableHeader>Actions</TableHeader>
            </TableRow>
          </TableHead>
          <TableBody>
            {presets.map((p) => (
              <TableRow key={p.id} data-entry-key={presetKey(p.id)}>
                <TableCell>{p.description}</TableCell>
                <TableCell>{p.hsnSac || '—'}</TableCell>
                <TableCell>{presetTypeText(p)}</TableCell>
                <TableCell>{formatRupeePaise(p.ratePaise)}</TableCell>
                <TableCell>
                  <span className="tovrin-row-actions">
                    <Button kind="ghost" size="sm" onClick={() => openEditor(p)}>
                      Edit
                    </Button>
                    <Button kind="ghost" size="sm" onClick={() => deletion.ask(p)}>
                      Delete
                    </Button>
                  </span>
                </TableCell>
              </TableRow>
            ))}
          </TableBody>
        </Table>
      )}
      <AppDialog
        open={open}
        size="sm"
        modalHeading={editing.id !== null && editing.id !== undefined ? 'Edit item preset' : 'New item preset'}
        primaryButtonText={busy ? 'Saving…' : 'Save preset'}
        secondaryButtonText="Cancel"
        primaryButtonDisabled={busy}
        busy={busy}
        onRequestSubmit={save}
        onClose={() => setOpen(false)}
        preventCloseOnClickOutside
        selectorPrimaryFocus="#preset-description"
      >
        {open ? (
          <Stack gap={5}>
            <TextInput
              id="preset-description"
              labelText="Description"
              value={editing.description}
              onChange={(e: FieldEvent) => type({ description: e.target.value })}
              invalid={descriptionError !== null}
              invalidText={descriptionError ?? undefined}
            />
            <TextInput
              id="preset-hsn"
              labelText="HSN/SAC (optional)"
              value={editing.hsnSac}
              onChange={(e: FieldEvent) => type({ hsnSac: e.target.value })}
            />
            <Select id="preset-mode" labelText="Type" value={editing.mode} onChange={(e: FieldEvent) => type({ mode: e.target.value })}>
              <SelectItem value="fixed" text="Fixed amount" />
              <SelectItem value="rate" text="Rate × quantity" />
            </Select>
            {editing.mode === 'rate' ? (
              <UnitSelect id="preset-unit" value={editing.unit} onChange={(unit) => type({ unit })} />
            ) : null}
            <NumberFieldScopeContext.Provider value={numbers.scope}>
              <NumberField
                id="preset-amount"
                label={editing.mode === 'rate' ? 'Rate (₹)' : 'Amount (₹)'}
                range={PRESET_MONEY_RANGE}
                step={1}
                value={editing.ratePaise / 100}
                // The typed text, not the parsed number: amounts are rounded from their decimals.
                onChange={(_n, text) => type({ ratePaise: rupeesTextToPaise(text) })}
              />
            </NumberFieldScopeContext.Provider>
          </Stack>
        ) : null}
      </AppDialog>
      <ConfirmDeleteModal
        deletion={deletion}
        heading="Delete item preset"
        question={(p) => `Delete the preset “${p.description}”? Invoices already created from it are not affected.`}
        busy={busy}
      />
    </div>
  );
}
