// Browser tests of the front-end frame: Debian's Chromium, driven by playwright-core (from
// ui/node_modules), against build/tovrin-host on a temporary HOME.
// Run: node --test e2e/   (TOVRIN_HOST=path/to/tovrin-host to use another build)
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, describe, it } from 'node:test';
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';

const require = createRequire(new URL('../ui/package.json', import.meta.url));
const { chromium } = require('playwright-core');

const HOST = process.env.TOVRIN_HOST ?? fileURLToPath(new URL('../build/tovrin-host', import.meta.url));
const CHROMIUM = process.env.TOVRIN_CHROMIUM ?? '/usr/bin/chromium';

let host;
let base;
let token;
let home;
let context;

async function startHost() {
  home = mkdtempSync(join(tmpdir(), 'tovrin-e2e-'));
  const env = {
    ...process.env,
    HOME: home,
    XDG_CONFIG_HOME: join(home, '.config'),
    XDG_DATA_HOME: join(home, '.local/share'),
    XDG_CACHE_HOME: join(home, '.cache'),
    XDG_RUNTIME_DIR: join(home, 'run'),
    TOVRIN_SELFTEST_OUT: '',
  };
  host = spawn(HOST, ['--port', '0'], { env, stdio: ['ignore', 'pipe', 'inherit'] });
  const line = await new Promise((resolve, reject) => {
    let buffered = '';
    host.stdout.on('data', (chunk) => {
      buffered += chunk;
      const nl = buffered.indexOf('\n');
      if (nl >= 0) resolve(buffered.slice(0, nl));
    });
    host.on('exit', (code) => reject(new Error(`tovrin-host ended with ${code}`)));
  });
  const m = /^listening (http:\/\/127\.0\.0\.1:\d+\/) token (\S+)$/.exec(line);
  assert.ok(m, `unexpected first line: ${line}`);
  base = m[1];
  token = m[2];
}

async function command(name, args = {}) {
  const res = await fetch(`${base}ipc/${encodeURIComponent(name)}`, {
    method: 'POST',
    headers: { 'content-type': 'application/json', 'x-tovrin-token': token },
    body: JSON.stringify(args),
  });
  const text = await res.text();
  if (!res.ok) throw new Error(text);
  return JSON.parse(text);
}

const SKIP = !existsSync(CHROMIUM) ? `${CHROMIUM} is not installed` : false;

before(async () => {
  if (SKIP) return;
  await startHost();
  // Past the first-run gate, so that the header is shown.
  const settings = await command('get_settings');
  await command('save_settings', { settings: { ...settings, onboarded: true, theme: 'g10' } });
  context = await chromium.launchPersistentContext(mkdtempSync(join(tmpdir(), 'tovrin-chromium-')), {
    executablePath: CHROMIUM,
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
    ],
  });
});

after(async () => {
  await context?.close();
  host?.kill('SIGTERM');
  if (home) rmSync(home, { recursive: true, force: true });
});

const pageUrl = () => `${base}?token=${token}`;

describe('front-end frame', { skip: SKIP }, () => {
  it('loads the frame from the embedded files', async () => {
    const page = await context.newPage();
    const errors = [];
    page.on('pageerror', (e) => errors.push(e.message));
    await page.goto(pageUrl());
    assert.equal(await page.title(), 'Tovrin');
    await page.getByRole('navigation', { name: 'Tovrin navigation' }).waitFor();
    for (const label of ['New invoice', 'Invoices', 'Clients', 'Settings']) {
      await page.getByRole('link', { name: label }).first().waitFor();
    }
    const logo = page.getByRole('img', { name: 'Kelmarcis' });
    assert.match(await logo.getAttribute('src'), /kelmarcis-wordmark-light\.png$/);
    assert.ok(await logo.evaluate((img) => img.complete && img.naturalWidth > 0), 'the wordmark loads');
    assert.deepEqual(errors, []);
    await page.close();
  });

  it('saves the theme switch through save_settings and keeps it after a reload', async () => {
    const page = await context.newPage();
    await page.goto(pageUrl());
    await page.getByRole('button', { name: 'Switch to dark theme' }).click();
    await page.getByRole('button', { name: 'Switch to light theme' }).waitFor();
    assert.equal(await page.evaluate(() => document.documentElement.getAttribute('data-carbon-theme')), 'g100');
    for (let i = 0; i < 50 && (await command('get_settings')).theme !== 'g100'; i++) {
      await new Promise((r) => setTimeout(r, 100));
    }
    assert.equal((await command('get_settings')).theme, 'g100');

    await page.reload({ waitUntil: 'domcontentloaded' });
    // Dark from the first paint: the inline script reads the stored theme.
    assert.ok(await page.evaluate(() => document.documentElement.classList.contains('cds--g100')));
    await page.getByRole('button', { name: 'Switch to light theme' }).waitFor();
    assert.match(
      await page.getByRole('img', { name: 'Kelmarcis' }).getAttribute('src'),
      /kelmarcis-wordmark-dark\.png$/,
    );
    await page.close();
  });

  it('keeps an error notice on screen until it is closed', async () => {
    const page = await context.newPage();
    await page.route('**/ipc/save_settings', (route) =>
      route.fulfill({ status: 400, contentType: 'text/plain; charset=utf-8', body: 'database is locked' }),
    );
    await page.goto(pageUrl());
    const toggle = page.getByRole('button', { name: /Switch to (dark|light) theme/ });
    await toggle.click();
    const notice = page.getByRole('alert').filter({ hasText: 'Could not save the theme' });
    await notice.waitFor();
    assert.match(await notice.textContent(), /database is locked/);
    await page.waitForTimeout(6000);
    assert.equal(await notice.count(), 1, 'the error notice is still shown after 6 s');
    await notice.getByRole('button').first().click();
    await notice.waitFor({ state: 'detached' });
    await page.close();
  });

  it('answers dialog commands from the test queue', async () => {
    const res = await fetch(`${base}test/dialog`, {
      method: 'POST',
      headers: { 'x-tovrin-token': token },
      body: JSON.stringify({ clear: true, answers: ['Delete'] }),
    });
    assert.equal(res.status, 200);
    const page = await context.newPage();
    await page.goto(pageUrl());
    const answer = await page.evaluate(async () => {
      const r = await fetch('/ipc/' + encodeURIComponent('plugin:dialog|message'), {
        method: 'POST',
        headers: {
          'content-type': 'application/json',
          'x-tovrin-token': new URLSearchParams(location.search).get('token'),
        },
        body: JSON.stringify({ message: 'Delete?', buttons: { OkCancelCustom: ['Delete', 'Keep'] } }),
      });
      return r.json();
    });
    assert.equal(answer, 'Delete');
    const refused = await fetch(`${base}test/dialog`, { method: 'POST', body: '{}' });
    assert.equal(refused.status, 403);
    await page.close();
  });
});
