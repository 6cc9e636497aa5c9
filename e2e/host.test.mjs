// The test host as every browser test uses it: a restart under test keeps the command contract,
// the helpers follow the new host, and stopping the first host ends the whole chain.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { test } from 'node:test';

import { startHost } from './support/harness.mjs';

const children = (pid) => readFileSync(`/proc/${pid}/task/${pid}/children`, 'utf8').trim().split(/\s+/).filter(Boolean);

test('a restarted host is followed by the helpers and ends with the test', async () => {
  const host = await startHost();
  try {
    const first = host.base;
    await host.command('save_settings', { settings: { ...(await host.command('get_settings')), theme: 'g100' } });
    assert.equal(await host.command('restart_app'), null);
    await host.restarted();
    assert.notEqual(host.base, first);
    assert.equal((await host.command('get_settings')).theme, 'g100');
    const successors = children(host.child.pid);
    assert.equal(successors.length, 1);
    await host.stop();
    assert.throws(() => process.kill(Number(successors[0]), 0), { code: 'ESRCH' });
  } finally {
    await host.stop();
  }
});
