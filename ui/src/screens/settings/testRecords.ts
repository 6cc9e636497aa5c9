// Records for the settings and setup tests.
import type { Settings } from '../../app/records';

export function settingsRecord(over: Partial<Settings> = {}): Settings {
  return {
    vendorName: 'Asha Studio',
    vendorAddress: '12 MG Road',
    vendorEmail: '',
    vendorPhone: '',
    vendorPan: '',
    vendorGstin: '',
    vendorStateCode: '29',
    logoPath: null,
    signaturePath: null,
    defaultBankId: null,
    defaultTaxRate: 18,
    defaultTaxType: 'none',
    paymentTermsDays: 15,
    currency: 'INR',
    onboarded: false,
    theme: 'g10',
    gstRegistration: 'unregistered',
    defaultHsnSac: '',
    signatoryName: '',
    signatoryDesignation: '',
    renderPrefs: '',
    lastExportDir: '',
    logoOriginalPath: null,
    logoKnockoutPath: null,
    logoMeta: '',
    logoIncludesName: 'auto',
    ...over,
  };
}
