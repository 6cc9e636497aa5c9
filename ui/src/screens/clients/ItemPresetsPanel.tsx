// The "Item presets" tab: saved line items that the editor adds in one click.

import { Button, Loading, Select, SelectItem, Stack, Table, TableBody, TableCell, TableHead, TableHeader, TableRow, TextInput } from '@carbon/react';
import { Add } from '@carbon/icons-react';
import { useState } from 'react';
import { api } from '../../app/api';
import { errorMessage } from '../../app/bridge';
import { useToast } from '../../app/ToastProvider';
import { UnitSelect } from '../../invoice/components/UnitSelect';
import { blankPreset } from '../../invoice/preview';
import { formatRupeePaise } from '../../invoice/helpers';
import { ConfirmDeleteModal } from '../shared/list/ConfirmDeleteModal';
import { useActiveList } from '../shared/list/useActiveList';
import { useConfirmedDelete } from '../shared/list/useConfirmedDelete';
import { presetCanSave, presetDescriptionError, presetForSave, presetTypeText, rupeesTextToPaise } from './presetForm';
import type { ItemPresetInput as ItemPreset } from '../../app/records';
import { AppDialog } from '../shared/dialog/AppDialog';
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
  const [editing, setEditing] = useState<ItemPreset | null>(null);
  const [saving, setSaving] = useState(false);
  const [attempted, setAttempted] = useState(false);
  const { rows: presets, loading, reload } = useActiveList<ItemPreset>(active, () => api.listItemPresets(), 'Could not load item presets');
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

  function openEditor(preset: ItemPreset) {
    setAttempted(false);
    setEditing({ ...preset });
  }

  async function save() {
    if (!editing) return;
    setAttempted(true);
    if (!presetCanSave(editing) || numbers.problem !== null) return;
    setSaving(true);
    const record = presetForSave(editing);
    try {
      await api.saveItemPreset(record);
      toast.success(editing.id === null ? 'Preset added' : 'Preset updated', record.description);
      setEditing(null);
      void reload();
    } catch (e) {
      toast.error('Could not save preset', errorMessage(e));
    } finally {
      setSaving(false);
    }
  }

  if (loading) return <Loading description="Loading item presets" withOverlay={false} small />;

  const descriptionError = editing && attempted ? presetDescriptionError(editing) : null;
  return (
    <div className="tovrin-presets">
      <div className="tovrin-presets__bar">
        <p className="tovrin-muted">Saved line items you can add to an invoice in one click.</p>
        <Button renderIcon={Add} onClick={() => openEditor({ ...blankPreset() })}>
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
        open={editing !== null}
        size="sm"
        modalHeading={editing?.id !== null && editing?.id !== undefined ? 'Edit item preset' : 'New item preset'}
        primaryButtonText={busy ? 'Saving…' : 'Save preset'}
        secondaryButtonText="Cancel"
        primaryButtonDisabled={busy}
        busy={busy}
        onRequestSubmit={save}
        onClose={() => setEditing(null)}
        preventCloseOnClickOutside
        selectorPrimaryFocus="#preset-description"
      >
        {editing ? (
          <Stack gap={5}>
            <TextInput
              id="preset-description"
              labelText="Description"
              value={editing.description}
              onChange={(e: FieldEvent) => setEditing({ ...editing, description: e.target.value })}
              invalid={descriptionError !== null}
              invalidText={descriptionError ?? undefined}
            />
            <TextInput
              id="preset-hsn"
              labelText="HSN/SAC (optional)"
              value={editing.hsnSac}
              onChange={(e: FieldEvent) => setEditing({ ...editing, hsnSac: e.target.value })}
            />
            <Select id="preset-mode" labelText="Type" value={editing.mode} onChange={(e: FieldEvent) => setEditing({ ...editing, mode: e.target.value })}>
              <SelectItem value="fixed" text="Fixed amount" />
              <SelectItem value="rate" text="Rate × quantity" />
            </Select>
            {editing.mode === 'rate' ? (
              <UnitSelect id="preset-unit" value={editing.unit} onChange={(unit) => setEditing({ ...editing, unit })} />
            ) : null}
            <NumberFieldScopeContext.Provider value={numbers.scope}>
              <NumberField
                id="preset-amount"
                label={editing.mode === 'rate' ? 'Rate (₹)' : 'Amount (₹)'}
                range={PRESET_MONEY_RANGE}
                step={1}
                value={editing.ratePaise / 100}
                // The typed text, not the parsed number: amounts are rounded from their decimals.
                onChange={(_n, text) => setEditing({ ...editing, ratePaise: rupeesTextToPaise(text) })}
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
