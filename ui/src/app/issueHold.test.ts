import { describe, expect, it } from 'vitest';
import { afterIssue, holdWhileIssuing, issueRunning } from './issueHold';

describe('the hold of a running issue', () => {
  it('runs a move at once when nothing is issued', () => {
    const seen: string[] = [];
    afterIssue(() => seen.push('new'));
    expect(seen).toEqual(['new']);
  });

  it.each([
    ['ends cleanly', (end: (clean: boolean) => void) => end(true), ['new', 'invoices']],
    ['ends without a clean issue (refused, or not archived)', (end: (clean: boolean) => void) => end(false), []],
    ['fails', (_end: (clean: boolean) => void, fail: () => void) => fail(), []],
  ])('queues moves until the issue %s, then runs them in order or drops them', async (_name, finish, expected) => {
    const seen: string[] = [];
    let end!: (clean: boolean) => void;
    let fail!: () => void;
    const work = new Promise<boolean>((resolve, reject) => {
      end = resolve;
      fail = () => reject(new Error('refused'));
    });
    const held = holdWhileIssuing(work).catch(() => undefined);
    afterIssue(() => seen.push('new'));
    afterIssue(() => seen.push('invoices'));
    expect(issueRunning()).toBe(true);
    await Promise.resolve();
    expect(seen).toEqual([]);
    finish(end, fail);
    await held;
    await new Promise((r) => setTimeout(r, 0));
    expect(seen).toEqual(expected);
    expect(issueRunning()).toBe(false);
    // Nothing of a dropped queue comes back with the next issue.
    afterIssue(() => seen.push('after'));
    expect(seen).toEqual([...expected, 'after']);
  });
});
