import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

// Commands answered by the fake core, and the order they were asked in.
let asked: string[];
let answers: Record<string, unknown>;
let failing: Set<string>;

beforeEach(() => {
  vi.resetModules();
  asked = [];
  failing = new Set();
  answers = {
    get_settings: { onboarded: true, vendorName: 'Lotus Studio' },
    peek_next_invoice_number: 'INV/2026-001',
    list_clients: [{ id: 1, name: 'Bharat Traders' }],
    list_banks: [],
    list_drafts: [],
    list_user_fonts: [{ face: 'Gotham', sha256: 'ab' }],
  };
  vi.stubGlobal('location', { protocol: 'http:', search: '?token=t', href: 'http://127.0.0.1:5000/?token=t' });
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string) => {
      const name = decodeURIComponent(url.split('/ipc/')[1]);
      asked.push(name);
      if (failing.has(name)) return new Response('no such thing', { status: 500 });
      return new Response(JSON.stringify(answers[name] ?? null), { status: 200, headers: { 'content-type': 'application/json' } });
    }),
  );
});

afterEach(() => {
  vi.unstubAllGlobals();
});

const load = async () => ({ ...(await import('./firstReads')), ...(await import('./editorStartData')) });

describe('the first reads', () => {
  it('asks for the settings and the editor data side by side at once, and hands each over once', async () => {
    const { askFirstReads, readFirstSettings, takeEditorStart } = await load();
    askFirstReads();
    // Every request leaves before any answer is read.
    expect([...asked].sort()).toEqual(['get_settings', 'list_banks', 'list_clients', 'list_drafts', 'list_user_fonts', 'peek_next_invoice_number']);
    const settings = await readFirstSettings();
    expect(settings.vendorName).toBe('Lotus Studio');
    const start = takeEditorStart();
    expect(start.ready).toMatchObject({ number: 'INV/2026-001', clients: [{ name: 'Bharat Traders' }], userFonts: [{ face: 'Gotham' }] });
    expect(asked).toHaveLength(6);
    // A later first drawing (the page's frame drawn again) reads everything afresh.
    await readFirstSettings();
    expect(asked).toHaveLength(12);
    expect(takeEditorStart().ready).toMatchObject({ number: 'INV/2026-001' });
  });

  it('drops the editor data of a business not set up yet: the editor reads its own after set-up', async () => {
    answers.get_settings = { onboarded: false };
    const { askFirstReads, readFirstSettings, takeEditorStart } = await load();
    askFirstReads();
    await readFirstSettings();
    const before = asked.length;
    const start = takeEditorStart();
    expect(start.ready).toBeNull();
    await start.later;
    expect(asked.length).toBe(before + 5);
  });

  it('fonts that cannot be listed leave the editor data whole, with no user fonts', async () => {
    failing.add('list_user_fonts');
    const { askFirstReads, readFirstSettings, takeEditorStart } = await load();
    askFirstReads();
    await readFirstSettings();
    expect(takeEditorStart().ready).toMatchObject({ number: 'INV/2026-001', userFonts: [] });
  });

  it('a failed settings read fails the first drawing with its text', async () => {
    failing.add('get_settings');
    const { askFirstReads, readFirstSettings } = await load();
    askFirstReads();
    await expect(readFirstSettings()).rejects.toBe('no such thing');
  });

  it('the first drawing starts from the settings that came in time, from the reason they failed, or from the read still on its way', async () => {
    const { askFirstReads, firstSettingsWithin } = await load();
    askFirstReads();
    const first = await firstSettingsWithin(1000);
    expect(first).toMatchObject({ settings: { vendorName: 'Lotus Studio' } });
    // Nothing is read twice: the wait hands over the reads asked at the start.
    expect(asked).toHaveLength(6);

    failing.add('get_settings');
    askFirstReads();
    expect(await firstSettingsWithin(1000)).toEqual({ error: 'no such thing' });

    // A core that does not answer within the wait: the read is handed over as it is.
    failing.clear();
    let answer: (r: Response) => void = () => undefined;
    vi.mocked(fetch).mockImplementationOnce(() => new Promise<Response>((resolve) => (answer = resolve)));
    askFirstReads();
    const late = await firstSettingsWithin(20);
    expect('pending' in late).toBe(true);
    answer(new Response(JSON.stringify({ onboarded: false, vendorName: 'Late Studio' }), { status: 200, headers: { 'content-type': 'application/json' } }));
    await expect((late as { pending: Promise<unknown> }).pending).resolves.toMatchObject({ vendorName: 'Late Studio' });
  });
});
