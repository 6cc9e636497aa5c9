import { useContext } from 'react';
import { SettingsContext } from '../../app/view';
import { supplierRegistered } from './pushRules';

/** Whether the business is GST-registered, from the frame's settings (registered when unknown). */
export function useSupplierRegistered(): boolean {
  return supplierRegistered(useContext(SettingsContext)?.settings.gstRegistration);
}
