// The one place where the page talks to the core. In the window the page lives at
// tovrin://localhost/ and posts to tovrin://localhost/ipc/<name>; under the test host it posts
// to /ipc/<name> with the x-tovrin-token header taken from the page address's ?token=.

export type InvokeArgs = Record<string, unknown> | Uint8Array | ArrayBuffer;

export interface InvokeOptions {
  headers?: Record<string, string>;
}

interface Transport {
  base: string;
  headers: Record<string, string>;
}

function currentTransport(): Transport {
  const loc = globalThis.location;
  if (loc && loc.protocol === 'tovrin:') {
    return { base: 'tovrin://localhost/ipc/', headers: {} };
  }
  const headers: Record<string, string> = {};
  const token = loc ? new URLSearchParams(loc.search).get('token') : null;
  if (token) headers['x-tovrin-token'] = token;
  return { base: '/ipc/', headers };
}

function isBytes(v: unknown): v is Uint8Array | ArrayBuffer {
  return v instanceof Uint8Array || v instanceof ArrayBuffer;
}

function errorText(e: unknown): string {
  if (typeof e === 'string') return e;
  if (e instanceof Error) return e.message;
  return String(e);
}

/**
 * Calls a command. Resolves with its JSON answer, or an ArrayBuffer for a raw answer; rejects
 * with the command's error text, unchanged.
 */
export async function invoke<T = unknown>(
  command: string,
  args: InvokeArgs = {},
  options: InvokeOptions = {},
): Promise<T> {
  const transport = currentTransport();
  const raw = isBytes(args);
  const headers: Record<string, string> = {
    ...transport.headers,
    ...(options.headers ?? {}),
    'content-type': raw ? 'application/octet-stream' : 'application/json',
  };
  let response: Response;
  try {
    response = await fetch(transport.base + encodeURIComponent(command), {
      method: 'POST',
      headers,
      body: raw ? (args as BodyInit) : JSON.stringify(args),
    });
  } catch (e) {
    throw errorText(e);
  }
  if (!response.ok) {
    throw await response.text();
  }
  const type = response.headers.get('content-type') ?? '';
  if (type.startsWith('application/octet-stream')) {
    return (await response.arrayBuffer()) as T;
  }
  const text = await response.text();
  return (text === '' ? null : JSON.parse(text)) as T;
}

/** Text of a rejection, for notices: the value itself or an error's message. */
export function errorMessage(e: unknown): string {
  return errorText(e);
}
