import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { api } from './api';
import { invoke } from './bridge';
import { COMMANDS, methodName } from './commands';
import { confirm, dialogButtons, message } from './plugins';

interface Sent {
  url: string;
  headers: Record<string, string>;
  body: unknown;
}

let sent: Sent[];
let answer: () => Response;

function setLocation(href: string) {
  const url = new URL(href);
  vi.stubGlobal('location', { protocol: url.protocol, search: url.search, href });
}

beforeEach(() => {
  sent = [];
  answer = () => new Response('null', { status: 200, headers: { 'content-type': 'application/json' } });
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit) => {
      sent.push({ url, headers: init.headers as Record<string, string>, body: init.body });
      return answer();
    }),
  );
  setLocation('http://127.0.0.1:5000/?token=secret-1');
});

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('invoke', () => {
  it('posts JSON to /ipc/ with the page token under the test host', async () => {
    await invoke('get_settings');
    expect(sent[0].url).toBe('/ipc/get_settings');
    expect(sent[0].headers['x-tovrin-token']).toBe('secret-1');
    expect(sent[0].headers['content-type']).toBe('application/json');
    expect(sent[0].body).toBe('{}');
  });

  it('posts to tovrin://localhost/ipc/ without a token inside the window', async () => {
    setLocation('tovrin://localhost/index.html?token=ignored');
    await invoke('plugin:dialog|open', { options: {} });
    expect(sent[0].url).toBe('tovrin://localhost/ipc/plugin%3Adialog%7Copen');
    expect(sent[0].headers['x-tovrin-token']).toBeUndefined();
  });

  it('sends bytes as a raw body and answers raw bytes as an ArrayBuffer', async () => {
    answer = () =>
      new Response(new Uint8Array([1, 2, 3]), { status: 200, headers: { 'content-type': 'application/octet-stream' } });
    const body = new Uint8Array([37, 80, 68, 70]);
    const result = await invoke<ArrayBuffer>('inspect_font', body);
    expect(sent[0].headers['content-type']).toBe('application/octet-stream');
    expect(sent[0].body).toBe(body);
    expect(new Uint8Array(result)).toEqual(new Uint8Array([1, 2, 3]));
  });

  it('rejects with the plain error text', async () => {
    answer = () => new Response('Command nope not found', { status: 400 });
    await expect(invoke('nope')).rejects.toBe('Command nope not found');
  });
});

describe('api object', () => {
  it('has the 64 methods of the command list in its order, without the self-test commands', () => {
    const expected = COMMANDS.filter((c) => !c.internal).map((c) => methodName(c.name));
    expect(expected).toHaveLength(64);
    expect(Object.keys(api)).toEqual(expected);
    expect(expected).toContain('listInvoiceLedger');
    expect(expected).toContain('erpnextOpenUrl');
  });

  it('lists exactly the commands of the core table, in order', () => {
    const table = readFileSync(
      fileURLToPath(new URL('../../../src/commands/command_table.cpp', import.meta.url)),
      'utf8',
    );
    const names = [...table.matchAll(/\{"([a-z_]+)",\s*[SA],/g)].map((m) => m[1]);
    expect(names).toHaveLength(66);
    expect(COMMANDS.map((c) => c.name)).toEqual(names);
  });

  it('sends positional parameters under the command keys', async () => {
    for (const spec of COMMANDS) {
      if (spec.internal || spec.headers) continue;
      const method = methodName(spec.name);
      if (['readArchive', 'getUserFontBytes', 'listUserFonts', 'erpnextPushInvoice', 'erpnextPushInvoices'].includes(method)) continue;
      sent = [];
      const args = spec.keys.map((k) => `value-of-${k}`);
      await (api as unknown as Record<string, (...a: unknown[]) => Promise<unknown>>)[method](...args);
      expect(sent[0].url).toBe(`/ipc/${spec.name}`);
      expect(JSON.parse(sent[0].body as string)).toEqual(Object.fromEntries(spec.keys.map((k) => [k, `value-of-${k}`])));
    }
  });

  it('writes the export path percent-encoded in x-path', async () => {
    await api.writeExportFile('/home/asha/My Invoices #3/100%/₹ bill.pdf', new Uint8Array([1]));
    expect(sent[0].headers['x-path']).toBe(
      '%2Fhome%2Fasha%2FMy%20Invoices%20%233%2F100%25%2F%E2%82%B9%20bill.pdf',
    );
    expect(sent[0].headers['content-type']).toBe('application/octet-stream');
  });

  it('archives with the id as decimal text and the fingerprint as it is', async () => {
    await api.archivePdf(42, new Uint8Array([1]), 'fp:a/b c');
    expect(sent[0].headers['x-invoice-id']).toBe('42');
    expect(sent[0].headers['x-fingerprint']).toBe('fp:a/b c');
  });

  it('imports a font without weight and style headers unless they are given', async () => {
    await api.importFont(new Uint8Array([0]), { face: 'Open Sauce One', fileName: 'ä.ttf', licenceAcknowledged: true });
    expect(sent[0].headers).toMatchObject({
      'x-face': 'Open%20Sauce%20One',
      'x-file-name': '%C3%A4.ttf',
      'x-licence-ack': 'true',
    });
    expect(sent[0].headers).not.toHaveProperty('x-weight');
    expect(sent[0].headers).not.toHaveProperty('x-style');
    await api.importFont(new Uint8Array([0]), {
      face: 'Now', fileName: 'n.otf', licenceAcknowledged: false, weight: 700, italic: false,
    });
    expect(sent[1].headers).toMatchObject({ 'x-weight': '700', 'x-style': 'normal', 'x-licence-ack': 'false' });
  });

  it('answers byte commands as byte arrays and fills the defaults', async () => {
    answer = () =>
      new Response(new Uint8Array([9, 8]), { status: 200, headers: { 'content-type': 'application/octet-stream' } });
    const bytes = await api.readArchive(7);
    expect(bytes).toBeInstanceOf(Uint8Array);
    expect(bytes.length).toBe(2);
    expect(JSON.parse(sent[0].body as string)).toEqual({ invoiceId: 7 });
    answer = () => new Response('[]', { status: 200, headers: { 'content-type': 'application/json' } });
    await api.listUserFonts();
    await api.erpnextPushInvoice(3);
    await api.erpnextPushInvoices([1, 2], true);
    expect(JSON.parse(sent[1].body as string)).toEqual({ includeHidden: false });
    expect(JSON.parse(sent[2].body as string)).toEqual({ id: 3, submit: null });
    expect(JSON.parse(sent[3].body as string)).toEqual({ ids: [1, 2], submit: true });
  });
});

describe('dialog wrappers', () => {
  const reply = (label: string) => () =>
    new Response(JSON.stringify(label), { status: 200, headers: { 'content-type': 'application/json' } });

  it('maps message buttons', () => {
    expect(dialogButtons(undefined)).toBeUndefined();
    expect(dialogButtons('OkCancel')).toBe('OkCancel');
    expect(dialogButtons({ ok: 'Delete', cancel: 'Keep' })).toEqual({ OkCancelCustom: ['Delete', 'Keep'] });
    expect(dialogButtons({ yes: 'Y', no: 'N', cancel: 'C' })).toEqual({ YesNoCancelCustom: ['Y', 'N', 'C'] });
    expect(dialogButtons({ ok: 'Fine' })).toEqual({ OkCustom: 'Fine' });
  });

  it('confirms only on the OK label', async () => {
    answer = reply('Ok');
    expect(await confirm('Go on?')).toBe(true);
    expect(JSON.parse(sent[0].body as string)).toMatchObject({ message: 'Go on?', buttons: 'OkCancel' });
    answer = reply('Cancel');
    expect(await confirm('Go on?', 'Title')).toBe(false);

    answer = reply('Delete');
    expect(await confirm('Delete it?', { okLabel: 'Delete', cancelLabel: 'Keep', kind: 'warning' })).toBe(true);
    expect(JSON.parse(sent[2].body as string)).toMatchObject({
      kind: 'warning',
      buttons: { OkCancelCustom: ['Delete', 'Keep'] },
    });
    answer = reply('Ok');
    expect(await confirm('Delete it?', { okLabel: 'Delete' })).toBe(false);
    expect(JSON.parse(sent[3].body as string).buttons).toEqual({ OkCancelCustom: ['Delete', 'Cancel'] });
  });

  it('resolves a message with the pressed label', async () => {
    answer = reply('Yes');
    expect(await message('Sure?', { buttons: 'YesNo', title: 'T' })).toBe('Yes');
    expect(sent[0].url).toBe('/ipc/plugin%3Adialog%7Cmessage');
  });
});
