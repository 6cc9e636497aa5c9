import { ClientsPage, type ClientsTab } from './clients/ClientsPage';

export interface ClientsScreenProps {
  active: boolean;
  tab?: ClientsTab;
}

export function ClientsScreen({ active, tab }: ClientsScreenProps) {
  return <ClientsPage active={active} tab={tab} />;
}
