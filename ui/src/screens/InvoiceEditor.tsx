export { InvoiceEditor, type InvoiceEditorProps } from './editor/InvoiceEditor';
