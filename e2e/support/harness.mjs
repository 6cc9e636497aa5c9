// What every browser test needs: a tovrin-host on a throwaway HOME, its commands, the dialog
// queue, and Debian's Chromium driven by playwright-core (from ui/node_modules).
//   const app = await startApp();            // host + browser, on a fresh data folder
//   await app.command('get_settings');       // a command, as the page would send it
//   await app.queueDialogs(['/tmp/x.pdf']);  // answers for the next native dialogs
//   const page = await app.newPage();        // the front end, with the token
//   await app.stop();                        // ends the browser and the host, removes HOME
// Every host runs with --under-test: a restart_app starts the new host as a child that ends with
// the first one, and `await app.restarted()` switches the helpers over to it. Hosts still running
// when the test process exits are killed, so no test leaves a process behind.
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

const running = new Set();
process.on('exit', () => {
  // A host ends the hosts it restarted (they are its children, told of its end).
  for (const child of running) child.kill('SIGKILL');
});

/** Starts a host on 127.0.0.1 with a free port; resolves once it listens. */
export async function startHost({ home = mkdtempSync(join(tmpdir(), 'tovrin-e2e-')), env = {}, args = [] } = {}) {
  const child = spawn(HOST, ['--port', '0', '--under-test', ...args], {
    env: hostEnv(home, env),
    stdio: ['ignore', 'pipe', 'inherit'],
  });
  running.add(child);
  child.once('exit', () => running.delete(child));

  // The host, and every host it restarts, print one "listening" line each on the same output.
  const lines = [];
  const waiting = [];
  let buffered = '';
  child.stdout.on('data', (chunk) => {
    buffered += chunk;
    for (let nl = buffered.indexOf('\n'); nl >= 0; nl = buffered.indexOf('\n')) {
      const line = buffered.slice(0, nl);
      buffered = buffered.slice(nl + 1);
      if (waiting.length > 0) waiting.shift().resolve(line);
      else lines.push(line);
    }
  });
  child.on('exit', (code) => {
    for (const w of waiting.splice(0)) w.reject(new Error(`tovrin-host ended with ${code}`));
  });
  const nextLine = () =>
    lines.length > 0
      ? Promise.resolve(lines.shift())
      : child.exitCode !== null || child.signalCode !== null
        ? Promise.reject(new Error(`tovrin-host ended with ${child.exitCode}`))
        : new Promise((resolve, reject) => waiting.push({ resolve, reject }));
  const listening = async () => {
    const line = await nextLine();
    const m = /^listening (http:\/\/127\.0\.0\.1:\d+\/) token (\S+)$/.exec(line);
    if (!m) throw new Error(`unexpected line of tovrin-host: ${line}`);
    return { base: m[1], token: m[2] };
  };
  let { base, token } = await listening().catch((e) => {
    child.kill('SIGKILL');
    throw e;
  });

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
    get base() {
      return base;
    },
    get token() {
      return token;
    },
    child,
    pageUrl: (hash = '') => `${base}?token=${token}${hash}`,
    /** After restart_app: waits until the new host listens and talks to it from then on. */
    async restarted() {
      ({ base, token } = await listening());
    },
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
    get base() {
      return host.base;
    },
    get token() {
      return host.token;
    },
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

/**
 * Closes the notices on screen (one may close by itself meanwhile: it is not waited for). Their
 * close buttons are pressed by code: mouse clicks in quick succession at the spot where the
 * notices move up would be one double click, whose later clicks reach nothing.
 */
export async function dismissToasts(page) {
  for (const b of await page.locator('.tovrin-toasts button[aria-label]').all()) await b.evaluate((el) => el.click(), null, { timeout: 500 }).catch(() => {});
}
