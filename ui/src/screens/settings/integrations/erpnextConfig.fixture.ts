// Test fixture: the ERPNext settings of a new installation, as the core answers them.
import type { ErpnextConfig } from '../../../app/records';

export function newErpnextConfig(over: Partial<ErpnextConfig> = {}): ErpnextConfig {
  return {
    baseUrl: '',
    apiKey: '',
    apiSecretSet: false,
    extraCaPem: '',
    company: '',
    companyAddress: '',
    namingMode: 'mirror',
    namingSeries: '',
    incomeAccount: '',
    costCenter: '',
    cgstAccount: '',
    sgstAccount: '',
    utgstAccount: '',
    igstAccount: '',
    taxTemplateIntra: '',
    taxTemplateInter: '',
    paymentBankAccount: '',
    tdsAccount: '',
    defaultItemCode: '',
    uomMap: {},
    customerGroup: '',
    territory: '',
    sellingPriceList: '',
    submitOnPush: false,
    attachPdf: true,
    autoPushOnIssue: false,
    createMissingCustomers: true,
    lastDetectResult: null,
    ...over,
  };
}
