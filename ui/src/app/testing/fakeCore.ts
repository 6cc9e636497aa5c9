// The core, faked for the screens' tests in jsdom: `fetch` answers each command with what the
// handler returns (null when it returns nothing; a thrown value fails the command with its
// text), and every call is recorded.
import { vi } from 'vitest';

// eslint-disable-next-line @typescript-eslint/no-explicit-any
export type CoreHandler = (command: string, body: any, headers: Headers) => unknown;

export interface CoreCall {
  command: string;
  body: unknown;
}

export function fakeCore(handler: CoreHandler): CoreCall[] {
  const calls: CoreCall[] = [];
  vi.stubGlobal(
    'fetch',
    vi.fn(async (url: string, init: RequestInit) => {
      const command = decodeURIComponent(url.replace(/^.*\/ipc\//, ''));
      const body = typeof init.body === 'string' ? JSON.parse(init.body) : init.body;
      calls.push({ command, body });
      try {
        const result = await handler(command, body, new Headers(init.headers));
        return new Response(JSON.stringify(result ?? null), { status: 200, headers: { 'content-type': 'application/json' } });
      } catch (e) {
        return new Response(String(e), { status: 400 });
      }
    }),
  );
  return calls;
}
