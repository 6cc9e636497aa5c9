// What every browser test needs: a tovrin-host on a throwaway HOME, its commands, the dialog
// queue, and Debian's Chromium driven by playwright-core (from ui/node_modules).
//   const app = await startApp();            // host + browser, on a fresh data folder
//   await app.command('get_settings');       // a command, as the page would send it
//   await app.queueDialogs(['/tmp/x.pdf']);  // answers for the next native dialogs
//   const page = await app.newPage();        // the front end, with the token
//   await app.stop();                        // ends the browser and the host, removes HOME
// TOVRIN_HOST names another host build; TOVRIN_HOST_UI_DIR makes the host serve a front-end
// build folder instead of its embedded files.
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { fileURLToPath } from 'node:url';

const require = createRequire(new URL('../../ui/package.json', import.meta.url));
const { chromium } = require('playwright-core');

export const HOST = process.env.TOVRIN_HOST ?? fileURLToPath(new URL('../../build/tovrin-host', import.meta.url));
export const CHROMIUM = process.env.TOVRIN_CHROMIUM ?? '/usr/bin/chromium';

/** A reason to skip browser tests on this machine, or false. */
export const SKIP_BROWSER = !existsSync(CHROMIUM) ? `${CHROMIUM} is not installed` : false;

const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

/** The environment of a host whose folders all lie under `home`. */
export function hostEnv(home, extra = {}) {
  return {
    ...process.env,
    HOME: home,
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_DATA_HOME: join(home, '.local/share'),
    XDG_CACHE_HOME: join(home, '.cache'),
    XDG_RUNTIME_DIR: join(home, 'run'),
    TOVRIN_SELFTEST_OUT: '',
    ...extra,
  };
}

/** Starts a host on 127.0.0.1 with a free port; resolves once it listens. */
export async function startHost({ home = mkdtempSync(join(tmpdir(), 'tovrin-e2e-')), env = {}, args = [] } = {}) {
  const child = spawn(HOST, ['--port', '0', ...args], { env: hostEnv(home, env), stdio: ['ignore', 'pipe', 'inherit'] });
  const line = await new Promise((resolve, reject) => {
    let buffered = '';
    child.stdout.on('data', (chunk) => {
      buffered += chunk;
      const nl = buffered.indexOf('\n');
      if (nl >= 0) resolve(buffered.slice(0, nl));
    });
    child.on('exit', (code) => reject(new Error(`tovrin-host ended with ${code}`)));
  });
  const m = /^listening (http:\/\/127\.0\.0\.1:\d+\/) token (\S+)$/.exec(line);
  if (!m) throw new Error(`unexpected first line of tovrin-host: ${line}`);
  const base = m[1];
  const token = m[2];

  async function call(name, init) {
    const res = await fetch(`${base}ipc/${encodeURIComponent(name)}`, {
      method: 'POST',
      ...init,
      headers: { 'x-tovrin-token': token, ...(init.headers ?? {}) },
    });
    if (!res.ok) throw new Error(await res.text());
    return res;
  }

  return {
    home,
    base,
    token,
    child,
    pageUrl: (hash = '') => `${base}?token=${token}${hash}`,
    /** A command with JSON arguments; rejects with the core's sentence. */
    async command(name, args = {}) {
      const res = await call(name, { headers: { 'content-type': 'application/json' }, body: JSON.stringify(args) });
      return JSON.parse(await res.text());
    },
    /** A command with a raw body and x-* headers; answers the bytes or the JSON value. */
    async raw(name, bytes, headers = {}) {
      const res = await call(name, { headers: { 'content-type': 'application/octet-stream', ...headers }, body: bytes });
      const type = res.headers.get('content-type') ?? '';
      return type.includes('json') ? JSON.parse(await res.text()) : new Uint8Array(await res.arrayBuffer());
    },
    /** Answers for the next native dialogs, in order (a path, a button label, or null for cancel). */
    async queueDialogs(answers, { clear = false } = {}) {
      const res = await fetch(`${base}test/dialog`, {
        method: 'POST',
        headers: { 'x-tovrin-token': token },
        body: JSON.stringify({ clear, answers }),
      });
      if (!res.ok) throw new Error(await res.text());
    },
    async stop({ keepHome = false } = {}) {
      if (child.exitCode === null && child.signalCode === null) {
        const ended = new Promise((resolve) => child.once('exit', resolve));
        child.kill('SIGTERM');
        await Promise.race([ended, new Promise((r) => setTimeout(r, 5000))]);
        if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
      }
      if (!keepHome) rmSync(home, { recursive: true, force: true });
    },
  };
}

/** Starts headless Chromium with a fresh profile. */
export async function startBrowser({ viewport = { width: 1360, height: 900 } } = {}) {
  const profile = mkdtempSync(join(tmpdir(), 'tovrin-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: CHROMIUM,
    headless: true,
    viewport,
    args: CHROMIUM_ARGS,
  });
  return {
    context,
    async close() {
      await context.close();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

/**
 * A host and a browser on a fresh data folder. With `onboarded`, the first-run setup is marked
 * done (and `settings` merged into the record) before the page opens.
 */
export async function startApp({ onboarded = false, settings = {}, theme = 'g10', env = {} } = {}) {
  const host = await startHost({ env });
  let browser;
  try {
    if (onboarded || Object.keys(settings).length > 0) {
      const current = await host.command('get_settings');
      await host.command('save_settings', { settings: { ...current, theme, onboarded, ...settings } });
    }
    browser = await startBrowser();
  } catch (e) {
    await host.stop();
    throw e;
  }
  return {
    ...host,
    context: browser.context,
    /** A page of the front end, collecting uncaught page errors in `page.errors`. */
    async newPage(hash = '') {
      const page = await browser.context.newPage();
      page.errors = [];
      page.on('pageerror', (e) => page.errors.push(e.message));
      await page.goto(host.pageUrl(hash));
      return page;
    },
    async stop(opts) {
      await browser.close().catch(() => {});
      await host.stop(opts);
    },
  };
}
