// GST state codes and client categories (the page's copy of the core's table).

export interface GstState {
  code: string;
  name: string;
}

export const STATES: readonly GstState[] = [
  ['01', 'Jammu and Kashmir'], ['02', 'Himachal Pradesh'], ['03', 'Punjab'], ['04', 'Chandigarh'],
  ['05', 'Uttarakhand'], ['06', 'Haryana'], ['07', 'Delhi'], ['08', 'Rajasthan'], ['09', 'Uttar Pradesh'],
  ['10', 'Bihar'], ['11', 'Sikkim'], ['12', 'Arunachal Pradesh'], ['13', 'Nagaland'], ['14', 'Manipur'],
  ['15', 'Mizoram'], ['16', 'Tripura'], ['17', 'Meghalaya'], ['18', 'Assam'], ['19', 'West Bengal'],
  ['20', 'Jharkhand'], ['21', 'Odisha'], ['22', 'Chhattisgarh'], ['23', 'Madhya Pradesh'], ['24', 'Gujarat'],
  ['26', 'Dadra and Nagar Haveli and Daman and Diu'], ['27', 'Maharashtra'], ['29', 'Karnataka'], ['30', 'Goa'],
  ['31', 'Lakshadweep Islands'], ['32', 'Kerala'], ['33', 'Tamil Nadu'], ['34', 'Puducherry'],
  ['35', 'Andaman and Nicobar Islands'], ['36', 'Telangana'], ['37', 'Andhra Pradesh'], ['38', 'Ladakh'],
  ['96', 'Other Countries'], ['97', 'Other Territory'],
].map(([code, name]) => ({ code, name }));

export const stateName = (code: string): string | undefined => STATES.find((s) => s.code === code)?.name;

export const GST_CATEGORY_LABELS: Readonly<Record<string, string>> = {
  registered_regular: 'Registered (regular)',
  unregistered: 'Unregistered',
  composition: 'Composition',
  sez: 'SEZ',
  overseas: 'Overseas',
};
