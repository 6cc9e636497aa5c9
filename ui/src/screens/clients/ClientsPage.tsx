// The Clients screen: saved clients with search, sorting, add, edit and delete, and the item
// presets in a second tab.

import {
  Button, DataTable, Loading, Tab, Table, TableBody, TableCell, TableContainer, TableHead, TableHeader, TableRow,
  TabList, TabPanel, TabPanels, Tabs, TableToolbar, TableToolbarContent, TableToolbarSearch, Tag,
} from '@carbon/react';
import { Add } from '@carbon/icons-react';
import { useEffect, useState } from 'react';
import { api } from '../../app/api';
import { ConfirmDeleteModal } from '../shared/list/ConfirmDeleteModal';
import { useActiveList } from '../shared/list/useActiveList';
import { useConfirmedDelete } from '../shared/list/useConfirmedDelete';
import { categoryLabel, deleteClientText, placeText } from './clientForm';
import { ClientModal } from './ClientModal';
import type { Client } from '../../app/records';
import { ItemPresetsPanel } from './ItemPresetsPanel';
import './clients.scss';

export type ClientsTab = 'clients' | 'presets';

export interface ClientsPageProps {
  active: boolean;
  tab?: ClientsTab;
}

const HEADERS = [
  { key: 'name', header: 'Name' },
  { key: 'gstin', header: 'GSTIN' },
  { key: 'category', header: 'GST category' },
  { key: 'place', header: 'City / State' },
  { key: 'invoices', header: 'Invoices' },
  { key: 'actions', header: '' },
];

export function ClientsPage({ active, tab }: ClientsPageProps) {
  const [editing, setEditing] = useState<Client | null>(null);
  const [modalOpen, setModalOpen] = useState(false);
  const [tabIndex, setTabIndex] = useState(tab === 'presets' ? 1 : 0);
  const { rows: clients, loading, reload } = useActiveList(active, () => api.listClients(), 'Could not load clients');
  const deletion = useConfirmedDelete<Client>({
    remove: (id) => api.deleteClient(id),
    deletedTitle: 'Client deleted',
    failTitle: 'Could not delete client',
    nameOf: (c) => c.name,
    onDeleted: () => void reload(),
  });

  useEffect(() => {
    if (tab) setTabIndex(tab === 'presets' ? 1 : 0);
  }, [tab]);

  const byId = new Map(clients.map((c) => [String(c.id), c]));
  const rows = clients.map((c) => ({
    id: String(c.id),
    name: c.name,
    gstin: c.gstin || '—',
    category: categoryLabel(c.gstCategory),
    place: placeText(c),
    invoices: c.invoiceCount ?? 0,
    actions: '',
  }));

  return (
    <div className="tovrin-page tovrin-clients">
      <h1 className="tovrin-page__title">Clients</h1>
      <p className="tovrin-page__subtitle">Saved clients and item presets for faster invoicing.</p>
      <Tabs selectedIndex={tabIndex} onChange={({ selectedIndex }: { selectedIndex: number }) => setTabIndex(selectedIndex)}>
        <TabList contained aria-label="Clients and presets">
          <Tab>Clients</Tab>
          <Tab>Item presets</Tab>
        </TabList>
        <TabPanels>
          <TabPanel className="tovrin-clients__panel">
            {loading ? (
              <Loading description="Loading clients" withOverlay={false} small />
            ) : (
              <DataTable rows={rows} headers={HEADERS} isSortable>
                {({ rows: shown, headers, getHeaderProps, getRowProps, getTableProps, getTableContainerProps, onInputChange }) => (
                  <TableContainer {...getTableContainerProps()}>
                    <TableToolbar aria-label="Clients toolbar">
                      <TableToolbarContent>
                        <TableToolbarSearch
                          persistent
                          placeholder="Search clients"
                          labelText="Search clients"
                          onChange={(e: '' | React.ChangeEvent<HTMLInputElement>) => onInputChange(e as React.ChangeEvent<HTMLInputElement>)}
                        />
                        <Button
                          kind="primary"
                          renderIcon={Add}
                          onClick={() => {
                            setEditing(null);
                            setModalOpen(true);
                          }}
                        >
                          Add client
                        </Button>
                      </TableToolbarContent>
                    </TableToolbar>
                    <Table {...getTableProps()} aria-label="Clients">
                      <TableHead>
                        <TableRow>
                          {headers.map((h) => {
                            const { key, ...props } = getHeaderProps({ header: h, isSortable: h.key !== 'actions' });
                            return (
                              <TableHeader key={key} {...props}>
                                {h.key === 'actions' ? <span className="cds--visually-hidden">Actions</span> : h.header}
                              </TableHeader>
                            );
                          })}
                        </TableRow>
                      </TableHead>
                      <TableBody>
                        {shown.map((row) => {
                          // The table draws once more with its previous rows after a reload:
                          // a client just deleted is no longer here.
                          const client = byId.get(row.id);
                          if (!client) return null;
                          const { key, ...rowProps } = getRowProps({ row });
                          return (
                            <TableRow key={key} {...rowProps}>
                              {row.cells.map((cell) => (
                                <TableCell key={cell.id}>
                                  {cell.info.header === 'category' ? (
                                    <Tag size="sm" type={client.gstCategory === 'unregistered' ? 'gray' : 'blue'}>
                                      {cell.value}
                                    </Tag>
                                  ) : cell.info.header === 'actions' ? (
                                    <span className="tovrin-row-actions">
                                      <Button
                                        kind="ghost"
                                        size="sm"
                                        onClick={() => {
                                          setEditing(client);
                                          setModalOpen(true);
                                        }}
                                      >
                                        Edit
                                      </Button>
                                      <Button kind="ghost" size="sm" onClick={() => deletion.ask(client)}>
                                        Delete
                                      </Button>
                                    </span>
                                  ) : (
                                    cell.value
                                  )}
                                </TableCell>
                              ))}
                            </TableRow>
                          );
                        })}
                      </TableBody>
                    </Table>
                    {clients.length === 0 ? <p className="tovrin-empty-note">No clients yet. Add one to reuse it on invoices.</p> : null}
                  </TableContainer>
                )}
              </DataTable>
            )}
          </TabPanel>
          <TabPanel className="tovrin-clients__panel">
            <ItemPresetsPanel active={active} />
          </TabPanel>
        </TabPanels>
      </Tabs>
      <ClientModal
        open={modalOpen}
        client={editing}
        onClose={() => setModalOpen(false)}
        onSaved={() => {
          setModalOpen(false);
          void reload();
        }}
      />
      <ConfirmDeleteModal deletion={deletion} heading="Delete client" question={(c) => deleteClientText(c.name, c.invoiceCount)} />
    </div>
  );
}
