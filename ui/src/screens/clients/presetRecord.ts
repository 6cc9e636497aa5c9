// A saved line item as list_item_presets answers it.
export interface ItemPreset {
  id: number | null;
  description: string;
  hsnSac: string;
  mode: string;
  unit: string;
  ratePaise: number;
  sortOrder: number;
  createdAt: string;
}
