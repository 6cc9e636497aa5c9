import { Placeholder } from './Placeholder';

export interface ClientsScreenProps {
  active: boolean;
}

export function ClientsScreen(_props: ClientsScreenProps) {
  return <Placeholder title="Clients" />;
}
