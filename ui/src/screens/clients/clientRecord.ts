// A saved client as list_clients answers it.
export interface Client {
  id: number | null;
  name: string;
  address: string;
  gstin: string;
  stateCode: string;
  poNumber: string;
  createdAt: string;
  addressLine1: string;
  addressLine2: string;
  city: string;
  pincode: string;
  gstCategory: string;
  defaultNotes: string;
  paymentTermsDays: number | null;
  invoiceCount?: number;
}
