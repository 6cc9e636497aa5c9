// The Clients screen: saved clients with search, sorting, add, edit and delete, and the item
// presets in a second tab.

import {
  Button, Loading, Tab, Table, TableBody, TableCell, TableContainer, TableHead, TableHeader, TableRow,
  TabList, TabPanel, TabPanels, Tabs, TableToolbar, TableToolbarContent, TableToolbarSearch,
} from '@carbon/react';
import { Add } from '@carbon/icons-react';
import { memo, useCallback, useEffect, useMemo, useState } from 'react';
import { api } from '../../app/api';
import { ConfirmDeleteModal } from '../shared/list/ConfirmDeleteModal';
import { ListPager, usePaging } from '../shared/list/ListPager';
import { ListTag } from '../shared/list/ListTag';
import { pageOf } from '../shared/list/paging';
import { entryReader, withStoredEntry } from '../shared/list/storedEntries';
import { useActiveList } from '../shared/list/useActiveList';
import { useConfirmedDelete } from '../shared/list/useConfirmedDelete';
import { useEditedEntry } from '../shared/list/useEditedEntry';
import { deleteClientText } from './clientForm';
import { CLIENT_COLUMNS, clientRow, nextClientSort, searchClientRows, sortClientRows, type ClientRow, type ClientSort } from './clientList';
import { ClientModal } from './ClientModal';
import type { Client } from '../../app/records';
import { ItemPresetsPanel } from './ItemPresetsPanel';
import './clients.scss';

export type ClientsTab = 'clients' | 'presets';

/** A client's row key, which the focus follows across a read (data-entry-key). */
const clientKey = (id: number | null) => `client-${id}`;

export interface ClientsPageProps {
  active: boolean;
  tab?: ClientsTab;
}

export function ClientsPage({ active, tab }: ClientsPageProps) {
  const [modalOpen, setModalOpen] = useState(false);
  const [tabIndex, setTabIndex] = useState(tab === 'presets' ? 1 : 0);
  const { rows: clients, loading, reload, readNow } = useActiveList(active, () => api.listClients(), 'Could not load clients');
  const [editing, setEditing] = useEditedEntry(clients);
  const readClient = useMemo(() => entryReader(readNow), [readNow]);
  const deletion = useConfirmedDelete<Client>({
    remove: (id) => api.deleteClient(id),
    deletedTitle: 'Client deleted',
    failTitle: 'Could not delete client',
    nameOf: (c) => c.name,
    entryKey: clientKey,
    onDeleted: () => void reload(),
  });

  useEffect(() => {
    if (tab) setTabIndex(tab === 'presets' ? 1 : 0);
  }, [tab]);

  // Search and sort run over every client; the table draws one page of the result.
  const [search, setSearch] = useState('');
  const [sort, setSort] = useState<ClientSort>(null);
  const paging = usePaging();
  const rows = useMemo(() => clients.map(clientRow), [clients]);
  const sorted = useMemo(() => sortClientRows(rows, sort), [rows, sort]);
  const found = useMemo(() => searchClientRows(sorted, search), [sorted, search]);
  const shown = pageOf(found, paging.page, paging.pageSize);
  const edit = useCallback(
    (client: Client | null) => {
      setEditing(client);
      setModalOpen(true);
    },
    [setEditing],
  );

  return (
    <div className="tovrin-page tovrin-clients">
      <h1 className="tovrin-page__title" tabIndex={-1}>Clients</h1>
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
              <TableContainer>
                <TableToolbar aria-label="Clients toolbar">
                  <TableToolbarContent>
                    <TableToolbarSearch
                      persistent
                      placeholder="Search clients"
                      labelText="Search clients"
                      onChange={(e: '' | React.ChangeEvent<HTMLInputElement>) => {
                        setSearch(e === '' ? '' : e.target.value);
                        paging.setPage(1);
                      }}
                    />
                    <Button kind="primary" renderIcon={Add} onClick={() => edit(null)}>
                      Add client
                    </Button>
                  </TableToolbarContent>
                </TableToolbar>
                <Table aria-label="Clients">
                  <TableHead>
                    <TableRow>
                      {CLIENT_COLUMNS.map((c) => (
                        <TableHeader
                          key={c.key}
                          isSortable
                          isSortHeader={sort?.key === c.key}
                          sortDirection={sort?.key === c.key ? sort.dir : 'NONE'}
                          onClick={() => {
                            // A new order starts at its top, as a new search does.
                            setSort((s) => nextClientSort(s, c.key));
                            paging.setPage(1);
                          }}
                        >
                          {c.header}
                        </TableHeader>
                      ))}
                      <TableHeader>
                        <span className="cds--visually-hidden">Actions</span>
                      </TableHeader>
                    </TableRow>
                  </TableHead>
                  <TableBody>
                    {shown.rows.map((row) => (
                      <ClientTableRow key={row.client.id} row={row} onEdit={edit} onDelete={deletion.ask} />
                    ))}
                  </TableBody>
                </Table>
                {clients.length === 0 ? <p className="tovrin-empty-note">No clients yet. Add one to reuse it on invoices.</p> : null}
                {found.length > 0 ? <ListPager paging={paging} shownPage={shown.page} totalItems={found.length} /> : null}
              </TableContainer>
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
        readStored={readClient}
        onClose={() => setModalOpen(false)}
        onSaved={(stored) => {
          setModalOpen(false);
          void reload((rows) => withStoredEntry(rows, stored));
        }}
      />
      <ConfirmDeleteModal deletion={deletion} heading="Delete client" question={(c) => deleteClientText(c.name, c.invoiceCount)} />
    </div>
  );
}

interface ClientTableRowProps {
  row: ClientRow;
  onEdit: (client: Client) => void;
  onDelete: (client: Client) => void;
}

const ClientTableRow = memo(function ClientTableRow({ row, onEdit, onDelete }: ClientTableRowProps) {
  const { client } = row;
  return (
    <TableRow data-entry-key={clientKey(client.id)}>
      <TableCell>{row.name}</TableCell>
      <TableCell>{row.gstin}</TableCell>
      <TableCell>
        <ListTag type={client.gstCategory === 'unregistered' ? 'gray' : 'blue'}>{row.category}</ListTag>
      </TableCell>
      <TableCell>{row.place}</TableCell>
      <TableCell>{row.invoices}</TableCell>
      <TableCell>
        <span className="tovrin-row-actions">
          <Button kind="ghost" size="sm" onClick={() => onEdit(client)}>
            Edit
          </Button>
          <Button kind="ghost" size="sm" onClick={() => onDelete(client)}>
            Delete
          </Button>
        </span>
      </TableCell>
    </TableRow>
  );
});
