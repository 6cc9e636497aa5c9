// The project's stand-in ERPNext site (tests/erpnext/fake_erpnext.py) on 127.0.0.1, for browser
// tests: start it, shape it through its control server, stop it.
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const SCRIPT = fileURLToPath(new URL('../../tests/erpnext/fake_erpnext.py', import.meta.url));

/**
 * Starts the site. With `detached`, it does not keep this process alive and ends with it
 * (for scripts that have no place to stop it).
 */
export async function startFakeErpnext({ detached = false } = {}) {
  const child = spawn('python3', [SCRIPT], { stdio: ['pipe', 'pipe', 'inherit'] });
  const line = await new Promise((resolve, reject) => {
    let buffered = '';
    child.stdout.on('data', (chunk) => {
      buffered += chunk;
      const nl = buffered.indexOf('\n');
      if (nl >= 0) resolve(buffered.slice(0, nl));
    });
    child.on('exit', (code) => reject(new Error(`the fake ERPNext site ended with ${code}`)));
  });
  const m = /^PORT (\d+) CONTROL (\d+)/.exec(line);
  if (!m) throw new Error(`unexpected first line of the fake ERPNext site: ${line}`);
  if (detached) {
    child.unref();
    child.stdout.destroy();
    child.stdin.unref?.();
    process.once('exit', () => child.kill('SIGTERM'));
  }
  const control = async (method, path, body) => {
    const res = await fetch(`http://127.0.0.1:${m[2]}${path}`, {
      method,
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    if (!res.ok) throw new Error(`${method} ${path}: ${res.status} ${await res.text()}`);
    const text = await res.text();
    return text ? JSON.parse(text) : null;
  };
  return {
    baseUrl: `http://127.0.0.1:${m[1]}`,
    control,
    settings: (s) => control('POST', '/settings', s),
    addDocs: (doctype, docs) => control('POST', '/docs', { doctype, docs }),
    docs: (doctype) => control('GET', `/docs?doctype=${encodeURIComponent(doctype)}`),
    async stop() {
      if (child.exitCode !== null) return;
      const ended = new Promise((r) => child.once('exit', r));
      child.stdin.end();
      child.kill('SIGTERM');
      await ended;
    },
  };
}
